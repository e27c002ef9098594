#pragma once
// The button-mashing trick: one trick button at a time drifts to a random screen point over its
// short life, shrinking, changing colour and trailed by a border; every tap bursts an effect on it,
// raises the combo and scores, and briefly swells the button (its life stands still meanwhile).
// When the life runs out a different button takes over with the combo back at 0.
#include <vector>

#include "engine/core/Math.h"
#include "tricks/TrickSegment.h"

namespace engine { class Image; }

namespace game {

class ButtonMashingTrick : public TrickSegment {
public:
    static void Describe(engine::Schema<ButtonMashingTrick>& s);

    engine::RoutineHandle lastRoutine;
    float _increaseButtonDelay = 0.01f;
    bool _canButtonPulse = true;
    engine::Ref<engine::Image> _currentTrickImage;
    engine::Ref<engine::Image> _ButtonMashBorder;
    // The colour at the start and at the end of a button's life.
    std::vector<engine::Color> _buttonShrinkColours{engine::Color::White(), engine::Color::White()};
    engine::Ref<engine::GameObject> _explosion;

    void OnTrickSegmentStart(CharacterMaster* master) override;
    void GenerateNewButtonPos() override;
    void ExecuteTrick() override;
    void OnTrickSegmentEnd() override;
    void ReachedNewPosition() override;
    // The drift to a random point (the base MoveTowardsRandomPos) carries the border along and
    // blends the button from the first shrink colour to the second.
    void OnMoveStep(engine::vec3 at, float f) override;
    engine::Routine IncreaseButtonScale();
    void HideBurst();

protected:
    engine::Color ShrinkColour(int index) const;
};

}  // namespace game
