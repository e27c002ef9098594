#pragma once
// The ordered-buttons trick: all trick buttons at once at their fixed places, each labelled with a
// different random number from 1 to 9, to be tapped in ascending order. A correct tap scores,
// builds the combo and hides the button; a tap out of order is a wrong action. When every button
// has been tapped a coin sound plays and all return with new numbers. Nothing moves or times out.
#include <memory>
#include <vector>

#include "tricks/TrickSegment.h"

namespace engine { class Sprite; }

namespace game {

class OrderedButtons : public TrickSegment {
public:
    static void Describe(engine::Schema<OrderedButtons>& s);

    int _currentNumberInSequence = 0;
    int _numberOfButtons = 0;
    // The numbers given out, ascending.
    std::vector<int> _numbersInUse;
    engine::Ref<engine::Button> _lastClickedButton;
    std::vector<engine::Ref<engine::Text>> _buttonNumberText;
    std::vector<std::shared_ptr<engine::Sprite>> _buttonSprites;

    void OnCreate() override;
    void OnTrickSegmentStart(CharacterMaster* master) override;
    void OnTrickButtonClick(engine::Button* clickedButton) override;
    void ExecuteTrick() override;
    void GenerateOrderedButtons();
    engine::Routine GenerateNumberForButton(int i);
};

}  // namespace game
