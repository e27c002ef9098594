/*
 * Runs rounds in which every button gets a number and the numbers must be tapped from low to high.
 * Each round starts one routine per button to draw a free number; the numbers land in a shared
 * sorted list, and an index into that list marks the next one expected. A correct tap advances the
 * index, and the tap that completes the round starts a new one at once.
 */
#include "tricks/OrderedButtons.h"

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "presentation/AudioManager.h"

namespace game {

using namespace engine;

void OrderedButtons::Describe(Schema<OrderedButtons>& s) {
    s.Base<TrickSegment>();
    s.Field("_buttonSprites", &OrderedButtons::_buttonSprites);
}
REGISTER_BEHAVIOUR(OrderedButtons);

void OrderedButtons::OnCreate() {
    TrickSegment::OnCreate();
    // One number and one label a button, made before the first segment of a run.
    _numbersInUse.reserve(_trickButtons.size());
    _buttonNumberText.reserve(_trickButtons.size());
}

void OrderedButtons::OnTrickSegmentStart(CharacterMaster* playing) {
    TrickSegment::OnTrickSegmentStart(playing);
    _numberOfButtons = static_cast<int>(_trickButtons.size());
    // Empties the label slots so the first round of the segment looks them up again; later rounds
    // reuse what was found.
    _buttonNumberText.assign(static_cast<std::size_t>(_numberOfButtons), Ref<Text>());
    GenerateOrderedButtons();
}

void OrderedButtons::GenerateOrderedButtons() {
    ResetTrickSounds();
    _numbersInUse.clear();
    _currentNumberInSequence = 0;
    for (int i = 0; i < _numberOfButtons; ++i) {
        const Ref<Button>& button = _trickButtons[static_cast<std::size_t>(i)];
        if (!button) continue;
        Ref<Text>& label = _buttonNumberText[static_cast<std::size_t>(i)];
        if (!label) label = button->gameObject()->GetComponentInChildren<Text>(true);
        button->gameObject()->SetActive(true);
        StartRoutine(GenerateNumberForButton(i));
        // Sprites go with buttons by index; a button beyond the end of the list keeps the sprite
        // it has.
        if (i < static_cast<int>(_buttonSprites.size()))
            if (Image* image = button->GetComponent<Image>()) image->sprite = _buttonSprites[static_cast<std::size_t>(i)];
    }
}

Routine OrderedButtons::GenerateNumberForButton(int i) {
    int number = 0;
    // The check follows the one-frame wait, and nothing suspends between it and the push_back
    // below, so two routines waking in the same frame cannot take the same number. Only nine
    // values exist: with more than nine buttons the surplus routines would loop without end.
    do {
        number = Random::Range(1, 10);
        co_await Wait::NextFrame();
    } while (std::find(_numbersInUse.begin(), _numbersInUse.end(), number) != _numbersInUse.end());
    const std::string text = std::to_string(number);
    if (const Ref<Text>& label = _buttonNumberText[static_cast<std::size_t>(i)]) label->SetText(text);
    // The object's name carries the number; ExecuteTrick compares it with the expected one.
    if (const Ref<Button>& button = _trickButtons[static_cast<std::size_t>(i)]) button->gameObject()->name = text;
    _numbersInUse.push_back(number);
    // Sorting makes the list the tapping order: 7, 2, 5 becomes 2, 5, 7, so index 0 expects 2.
    std::sort(_numbersInUse.begin(), _numbersInUse.end());
}

void OrderedButtons::OnTrickButtonClick(Button* clickedButton) {
    _lastClickedButton = clickedButton;
    TrickSegment::OnTrickButtonClick(clickedButton);
}

void OrderedButtons::ExecuteTrick() {
    // A tap while the numbers are still being drawn counts for nothing.
    if (_currentNumberInSequence >= static_cast<int>(_numbersInUse.size()) || !_lastClickedButton) return;
    const int expected = _numbersInUse[static_cast<std::size_t>(_currentNumberInSequence)];
    if (_lastClickedButton->gameObject()->name != std::to_string(expected)) {
        IncorrectPlayerAction();
        return;
    }
    _currentTrickButton = _lastClickedButton->gameObject();
    TrickSegment::ExecuteTrick();
    _lastClickedButton->gameObject()->SetActive(false);
    _currentNumberInSequence += 1;
    // With four buttons the fourth correct tap brings the index to 4, which is above 3, and the
    // next round begins.
    if (_currentNumberInSequence > _numberOfButtons - 1) {
        if (AudioManager* audio = AudioManager::instance.Get()) audio->CoinSFX();
        GenerateOrderedButtons();
    }
}

}  // namespace game
