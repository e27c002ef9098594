#pragma once
// The rhythm trick: one trick button at a time travels in a straight line from a start point,
// through the centre marker, to the start point mirrored through its parent's centre, fading out
// over the second half of the trip. A tap while the button overlaps the marker scores, builds the
// combo and pulses the button before a new one sets off; a tap off the marker is a wrong action and
// also sends a new button; an untapped button finishes its trip and is replaced without penalty.
#include <vector>

#include "engine/core/Math.h"
#include "tricks/TrickSegment.h"

namespace engine { class RectTransform; }

namespace game {

class RhythmButtons : public TrickSegment {
public:
    static void Describe(engine::Schema<RhythmButtons>& s);

    int _currentMovingButtonID = 0;
    int _previousMovingButtonID = -1;
    float _timeToMoveButtons = 2.0f;
    float _fadeButtonTimeMulitplier = 0.5f;
    engine::Ref<engine::RectTransform> _centerPoint;
    engine::Ref<engine::Button> _currentButtonClicked;
    engine::Ref<engine::RectTransform> _currectButtonRect;
    // Start points of the trips, in the buttons' parent space.
    std::vector<engine::vec3> _originalPositions;

    void OnCreate() override;
    void OnTrickSegmentStart(CharacterMaster* master) override;
    void OnTrickButtonClick(engine::Button* clickedButton) override;
    void ExecuteTrick() override;
    void IncorrectPlayerAction() override;

    engine::Routine SelectButtonToMove();
    engine::Routine MoveChosenButton(int chosenButtonID);
    void ResetButton(engine::Button* movingButton);
    // Whether the two rectangles, as drawn on the screen, overlap with positive area.
    static bool IsOverlapping(const engine::RectTransform* a, const engine::RectTransform* b);
    engine::Routine PulseButton(engine::Ref<engine::Button> button);

private:
    static void SetButtonAlpha(engine::Button* button, float alpha);
    static void SetLabelsAlpha(engine::Transform* t, float alpha);
};

}  // namespace game
