/*
 * Runs the swipe mini-game on top of TrickSegment. Update turns the swipe flags into a direction
 * index, and a routine compares it 0.25 s later with the button then shown, ending in ExecuteTrick
 * or IncorrectPlayerAction. A hit leads to a new picture through ButtonCreationDelay, and a
 * finished decoy drift reaches the same GenerateNewButtonPos through the base class. The two flags
 * keep a second check or renewal from starting while one is waiting.
 */
#include "tricks/SwipeButtons.h"

#include "character/SwipeControls.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "presentation/SafeAreaDetection.h"
#include "tricks/Randomisation.h"

namespace game {

using namespace engine;

void SwipeButtons::Describe(Schema<SwipeButtons>& s) {
    s.Base<TrickSegment>();
    s.Field("_arrowSprites", &SwipeButtons::_arrowSprites);
    s.Field("_fakeArrows", &SwipeButtons::_fakeArrows);
    s.Field("_safeAreaDetection", &SwipeButtons::_safeAreaDetection);
}
REGISTER_BEHAVIOUR(SwipeButtons);

void SwipeButtons::OnTrickSegmentStart(CharacterMaster* playing) {
    TrickSegment::OnTrickSegmentStart(playing);
    GenerateNewButtonPos();
}

void SwipeButtons::GenerateNewButtonPos() {
    // Ends the old drifts and a check still waiting. A stopped check cannot clear its own flag, so
    // the next line does; otherwise IsSwipeValid would refuse every later swipe.
    StopAllRoutines();
    _isCheckingSwipe = false;
    TrickSegment::GenerateNewButtonPos();
    if (_currentTrickButton) _currentTrickButton->transform()->SetPosition(vec3(Randomisation::GetRandomPos(), 0.0f));
    for (const Ref<Image>& decoy : _fakeArrows) {
        if (!decoy) continue;
        if (!_arrowSprites.empty()) decoy->sprite = _arrowSprites[static_cast<std::size_t>(Random::Range(0, static_cast<int>(_arrowSprites.size())))];
        decoy->transform()->SetPosition(vec3(Randomisation::GetRandomPos(), 0.0f));
        if (_safeAreaDetection) _safeAreaDetection->UpdateSafeSpace();
        // The base routine ignores the 1.0f; the drift lasts _timeTillButtonChanges.
        StartRoutine(TrickSegment::MoveTowardsRandomPos(Ref<Transform>(decoy->transform()), 1.0f));
    }
}

void SwipeButtons::Update() {
    if (!_trickSegmentVisuals || !_trickSegmentVisuals->activeInHierarchy() || !_currentTrickButton || _isButtonGenerating) return;
    int id = -1;
    if (SwipeControls::swipeLeft) id = 0;
    else if (SwipeControls::swipeRight) id = 1;
    else if (SwipeControls::swipeDown) id = 2;
    else if (SwipeControls::swipeUp) id = 3;
    if (id >= 0) IsSwipeValid(id);
}

void SwipeButtons::IsSwipeValid(int id) {
    if (!_isCheckingSwipe) StartRoutine(CheckIfCorrectSwipe(id));
}

Routine SwipeButtons::CheckIfCorrectSwipe(int id) {
    _isCheckingSwipe = true;
    co_await Wait::Seconds(0.25);
    // An index without a button counts as a wrong swipe. A swipe down (2) is correct only while
    // _trickButtons[2] is the current button.
    const bool correct = id >= 0 && id < static_cast<int>(_trickButtons.size()) && _trickButtons[static_cast<std::size_t>(id)] &&
                         _currentTrickButton == _trickButtons[static_cast<std::size_t>(id)]->gameObject();
    if (correct) ExecuteTrick();
    else IncorrectPlayerAction();
    _isCheckingSwipe = false;
}

void SwipeButtons::ExecuteTrick() {
    TrickSegment::ExecuteTrick();
    // With a cap of 5 and 20 points per action, the fifth hit in a row pays 100 and shows MAX; the
    // sixth starts again at 20.
    if (currentClickCombo >= maxClickCombo) {
        currentClickCombo = 0;
        ResetTrickSounds();
        SetLabel(_currentComboText, kMaxComboText);
    }
    if (!_isButtonGenerating) StartRoutine(ButtonCreationDelay());
}

Routine SwipeButtons::ButtonCreationDelay() {
    _isButtonGenerating = true;
    co_await Wait::Seconds(0.05);
    // The renewal stops every routine of the segment, this one included, so the flag is cleared first.
    _isButtonGenerating = false;
    GenerateNewButtonPos();
}

void SwipeButtons::OnTrickButtonClick(Button*) {}

void SwipeButtons::OnTrickSegmentEnd() {
    // The base stops the routines that would have cleared these flags, and a leftover flag would
    // block swipes in the next run.
    TrickSegment::OnTrickSegmentEnd();
    _isCheckingSwipe = false;
    _isButtonGenerating = false;
}

}  // namespace game
