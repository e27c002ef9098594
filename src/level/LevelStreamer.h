#pragma once
// On the root of an authored level brought to the rider: its segments and scenery far ahead are
// kept inactive and switched on as they come within `_activeAhead` of the rider, so a long level
// costs what the stretch in play costs, not what the whole file holds (the level's segments leave
// play behind the rider by themselves). Everything else under the root is left alone.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
class GameObject;
}  // namespace engine

namespace game {

class LevelStreamer : public engine::Behaviour {
public:
    static void Describe(engine::Schema<LevelStreamer>& s);

    float _activeAhead = 140.0f;

    void Start() override;
    void Update() override;

    std::size_t WaitingCount() const { return _waiting.size() - _next; }

private:
    float RiderZ() const;
    std::vector<engine::Ref<engine::GameObject>> _waiting;  // nearest first
    std::size_t _next = 0;
};

}  // namespace game
