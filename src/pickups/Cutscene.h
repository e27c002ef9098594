#pragma once
// The win cutscene: a timeline played by the Director beside it, with cameras that aim at the
// rider's head (an orbiting one also follows the rider) and a track named "Player" that animates
// the rider. Without that track the cutscene
// plays but the rider stands as it is (one error line).
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
class VirtualCamera;
class TimelineAsset;
class Director;
}

namespace game {

class Cutscene : public engine::Behaviour {
public:
    static void Describe(engine::Schema<Cutscene>& s);

    std::vector<engine::Ref<engine::VirtualCamera>> _cutsceneCameras;
    std::shared_ptr<engine::TimelineAsset> _cutsceneSequence;

    void StartCutscene();
    void StopCutscene();
    // The director's duration in seconds; 0 without a director or sequence.
    float cutsceneDuration() const;

private:
    engine::Director* director() const;
};

}  // namespace game
