/*
 * Sends one button at a time across the centre and scores a tap only while the button overlaps the
 * centre point's rectangle. The cycle is a chain of routines: one selects a button, the next moves
 * and fades it, and ResetButton stops whatever runs and starts the selection again. A hit, a wrong
 * tap and a journey that runs out all lead back through ResetButton. Because it stops all routines
 * of this behaviour, a routine that calls it must have nothing left to do afterwards.
 */
#include "tricks/RhythmButtons.h"

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

using namespace engine;

void RhythmButtons::Describe(Schema<RhythmButtons>& s) {
    s.Base<TrickSegment>();
    s.Field("_timeToMoveButtons", &RhythmButtons::_timeToMoveButtons);
    s.Field("_fadeButtonTimeMulitplier", &RhythmButtons::_fadeButtonTimeMulitplier);
    s.Field("_centerPoint", &RhythmButtons::_centerPoint);
    s.Field("_originalPositions", &RhythmButtons::_originalPositions);
}
REGISTER_BEHAVIOUR(RhythmButtons);

void RhythmButtons::OnCreate() {
    TrickSegment::OnCreate();
    for (std::size_t i = 0; i < _originalPositions.size() && i < _trickButtons.size(); ++i)
        if (_trickButtons[i]) _trickButtons[i]->transform()->SetLocalPosition(_originalPositions[i]);
}

void RhythmButtons::OnTrickSegmentStart(CharacterMaster* playing) {
    TrickSegment::OnTrickSegmentStart(playing);
    HideTrickButtons();
    StartRoutine(SelectButtonToMove());
}

Routine RhythmButtons::SelectButtonToMove() {
    const int count = static_cast<int>(_trickButtons.size());
    // One traveller must differ from the previous one.
    if (count < 2) co_return;
    while (true) {
        _currentMovingButtonID = Random::Range(0, count);
        // At least one frame passes before a button sets off, and one more for each draw that
        // repeats the previous button.
        co_await Wait::NextFrame();
        if (_currentMovingButtonID != _previousMovingButtonID) break;
    }
    _previousMovingButtonID = _currentMovingButtonID;
    StartRoutine(MoveChosenButton(_currentMovingButtonID));
}

Routine RhythmButtons::MoveChosenButton(int chosenButtonID) {
    DisplayTrickButton(chosenButtonID, true);
    Button* button = _trickButtons[static_cast<std::size_t>(chosenButtonID)].Get();
    if (!button || _originalPositions.empty()) co_return;
    const vec3 start = _originalPositions[static_cast<std::size_t>(Random::Range(0, static_cast<int>(_originalPositions.size())))];
    // The path is mirrored through the local origin: a start at (-300, 100) ends at (300, -100)
    // and passes (0, 0) halfway.
    const vec3 end = -start;
    Ref<Transform> moving(button->transform());
    moving->SetLocalPosition(start);
    SetButtonAlpha(button, 1.0f);
    float elapsed = 0.0f, fade = 0.0f;
    while (elapsed < _timeToMoveButtons) {
        if (!moving) co_return;
        moving->SetLocalPosition(math::Mix(start, end, math::Clamp01(elapsed / _timeToMoveButtons)));
        // With a travel time of 2 s and a multiplier of 0.5, fading starts after 1 s and takes 1
        // s, so the button is transparent on arrival. A larger multiplier starts the fade later,
        // and the journey ends before it is complete.
        if (elapsed > _timeToMoveButtons * _fadeButtonTimeMulitplier) {
            fade += Time::deltaTime;
            SetButtonAlpha(button, 1.0f - math::Clamp01(fade / (_timeToMoveButtons * 0.5f)));
        }
        co_await Wait::NextFrame();
        elapsed += Time::deltaTime;
    }
    DisplayTrickButton(chosenButtonID, false);
    // Must stay the last step, since ResetButton stops this routine too before it starts the next
    // selection.
    ResetButton(button);
}

void RhythmButtons::OnTrickButtonClick(Button* clickedButton) {
    _currentButtonClicked = clickedButton;
    // A missing button or another kind of transform leaves this null, which IsOverlapping reports
    // as no overlap, so the tap counts as wrong.
    _currectButtonRect = clickedButton ? dynamic_cast<RectTransform*>(clickedButton->transform()) : nullptr;
    TrickSegment::OnTrickButtonClick(clickedButton);
}

void RhythmButtons::ExecuteTrick() {
    if (!IsOverlapping(_currectButtonRect.Get(), _centerPoint.Get())) {
        IncorrectPlayerAction();
        return;
    }
    TrickSegment::ExecuteTrick();
    if (currentClickCombo >= maxClickCombo) {
        // The sound series and the combo start again; every fifth hit shows MAX.
        ResetTrickSounds();
        currentClickCombo = 0;
        SetLabel(_currentComboText, kMaxComboText);
    }
    // Stopping the routines freezes the button where it was hit while it pulses. A further hit
    // during the pulse still scores but must not come in here: it would stop the pulse between
    // growing and shrinking, and the button would keep the extra 0.2 of scale.
    if (!_isButtonPulsing) {
        StopAllRoutines();
        StartRoutine(PulseButton(_currentButtonClicked));
    }
}

Routine RhythmButtons::PulseButton(Ref<Button> button) {
    _isButtonPulsing = true;
    if (button) button->transform()->SetLocalScale(button->transform()->localScale() + vec3(0.2f));
    co_await Wait::Seconds(0.15);
    // Tested again because the button may have gone during the wait.
    if (button) {
        button->transform()->SetLocalScale(button->transform()->localScale() - vec3(0.2f));
        button->gameObject()->SetActive(false);
    }
    _isButtonPulsing = false;
    ResetButton(nullptr);
}

void RhythmButtons::IncorrectPlayerAction() {
    TrickSegment::IncorrectPlayerAction();
    if (_currentButtonClicked) _currentButtonClicked->gameObject()->SetActive(false);
    // Cuts the journey short; the selection that follows picks a different button from the one
    // that was travelling.
    ResetButton(nullptr);
}

void RhythmButtons::ResetButton(Button* movingButton) {
    // Cleared here because the stop below can end PulseButton before it clears the flag itself;
    // left set, it would keep later hits from pulsing or halting the button.
    _isButtonPulsing = false;
    StopAllRoutines();
    // Null stands for the button tapped last.
    if (!movingButton) movingButton = _currentButtonClicked.Get();
    if (movingButton && !_originalPositions.empty()) {
        const int entry = Random::Range(0, static_cast<int>(_originalPositions.size()));
        // Only a resting place: MoveChosenButton draws a fresh start when the button is next
        // chosen.
        movingButton->transform()->SetLocalPosition(_originalPositions[static_cast<std::size_t>(entry)]);
        SetButtonAlpha(movingButton, 1.0f);
    }
    StartRoutine(SelectButtonToMove());
}

bool RhythmButtons::IsOverlapping(const RectTransform* a, const RectTransform* b) {
    if (!a || !b) return false;
    const Rect ra = a->worldRect(), rb = b->worldRect();
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: one
    // spanning 0 to 100 misses one that begins at 100.
    return ra.x < rb.x + rb.width && rb.x < ra.x + ra.width && ra.y < rb.y + rb.height && rb.y < ra.y + ra.height;
}

void RhythmButtons::SetButtonAlpha(Button* button, float alpha) {
    if (!button) return;
    // The buttons keep their own colours; only their opacity fades.
    if (Image* image = button->GetComponent<Image>()) image->color.a = alpha;
    SetLabelsAlpha(button->transform(), alpha);
}

void RhythmButtons::SetLabelsAlpha(Transform* t, float alpha) {
    // Walked in place rather than listed: a fade runs every frame of a moving button.
    for (const auto& c : t->gameObject()->components())
        if (auto* label = dynamic_cast<Text*>(c.get())) label->color.a = alpha;
    // Recurses so that labels at any depth below the button fade along with its image.
    for (Transform* child : t->children()) SetLabelsAlpha(child, alpha);
}

}  // namespace game
