/*
 * Implements the life cycle and mechanics that trick mini-games share. OnCreate wires the buttons
 * and leaves the object inactive; a start shows the visuals and hides the HUD, and an end reverses
 * both and clears combo and score. In between, a tap leads to ExecuteTrick, while the shrink and
 * move routines finish by asking for the next button through GenerateNewButtonPos. Most steps are
 * virtual, so a segment can replace one and keep the rest.
 */
#include "tricks/TrickSegment.h"

#include <cstdio>

#include "character/CharacterMaster.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraManager.h"
#include "presentation/UserInterfaceManager.h"
#include "run/Game.h"
#include "tricks/CharacterTrick.h"
#include "tricks/Randomisation.h"

namespace game {

using namespace engine;

void TrickSegment::Describe(Schema<TrickSegment>& s) {
    s.Field("_trickSegmentVisuals", &TrickSegment::_trickSegmentVisuals);
    s.Field("_currentComboText", &TrickSegment::_currentComboText);
    s.Field("_totalScoreEarnedText", &TrickSegment::_totalScoreEarnedText);
    s.Field("_scoreText", &TrickSegment::_scoreText);
    s.Field("_trickButtons", &TrickSegment::_trickButtons);
    s.Field("_finishButton", &TrickSegment::_finishButton);
    s.Field("baseScorePerAction", &TrickSegment::baseScorePerAction);
    s.Field("maxClickCombo", &TrickSegment::maxClickCombo);
    s.Field("_timeTillButtonChanges", &TrickSegment::_timeTillButtonChanges);
    s.Field("_buttonDelay", &TrickSegment::_buttonDelay);
    s.Field("_scaleTimeMultiplier", &TrickSegment::_scaleTimeMultiplier);
    s.Method("OnTrickSegmentEnd", &TrickSegment::OnTrickSegmentEnd);
    s.Method("OnFinishButtonClick", &TrickSegment::OnFinishButtonClick);
    s.Method("GenerateNewButtonPos", &TrickSegment::GenerateNewButtonPos);
}
REGISTER_BEHAVIOUR(TrickSegment);

// ---- life cycle ----

void TrickSegment::OnCreate() {
    SetActive(_trickSegmentVisuals, false);
    // The labels are rewritten on every hit: room for the longest (the MAX mark) made here, so that
    // the first combo of a run does not grow them.
    for (const Ref<Text>* label : {&_currentComboText, &_totalScoreEarnedText, &_scoreText})
        if (*label) (*label)->KeepRoom(64);
    // The handlers test their references on every click, so a click does nothing once the segment
    // or the button is gone.
    Ref<TrickSegment> self(this);
    for (const Ref<Button>& button : _trickButtons) {
        if (!button) continue;
        Ref<Button> which = button;
        _clickTokens.push_back(button->onClick.Add([self, which] {
            if (self && which) self->OnTrickButtonClick(which.Get());
        }));
    }
    if (_finishButton) {
        _finishToken = _finishButton->onClick.Add([self] {
            if (self) self->OnFinishButtonClick();
        });
        _finishButton->gameObject()->SetActive(false);
    }
    gameObject()->SetActive(false);
}

void TrickSegment::OnDestroy() {
    // Tokens were stored for non-empty buttons only, so i counts those and not list positions. For
    // the list A, empty, B the tokens are 0 for A and 1 for B. This holds only if the same entries
    // are empty here as in OnCreate.
    std::size_t i = 0;
    for (const Ref<Button>& button : _trickButtons) {
        if (button && i < _clickTokens.size()) button->onClick.Remove(_clickTokens[i]);
        if (button) ++i;
    }
    if (_finishButton) _finishButton->onClick.Remove(_finishToken);
}

void TrickSegment::OnTrickSegmentStart(CharacterMaster* playing) {
    master = playing;
    SetActive(_trickSegmentVisuals, true);
    ResetTrickSounds();
    SetHudActive(false);
    if (_scoreText) _scoreText->gameObject()->SetActive(false);
}

void TrickSegment::OnTrickSegmentEnd() {
    // Routines stop first, so that none can bring up a new button once the state below is cleared.
    StopAllRoutines();
    SetActive(_trickSegmentVisuals, false);
    totalScoreEarned = 0;
    currentClickCombo = 0;
    ResetTrickSounds();
    SetHudActive(true);
    SetLabel(_totalScoreEarnedText, "");
    SetLabel(_currentComboText, "");
    if (_finishButton) _finishButton->gameObject()->SetActive(false);
    gameObject()->SetActive(false);
}

// ---- scoring ----

void TrickSegment::OnTrickButtonClick(Button*) { ExecuteTrick(); }

void TrickSegment::ExecuteTrick() {
    PlayTrickSound();
    // The hit that reaches the cap still shows its number; the MAX mark comes with the next one.
    if (currentClickCombo < maxClickCombo) {
        currentClickCombo += 1;
        ShowComboLabel();
    } else {
        SetLabel(_currentComboText, kMaxComboText);
    }
    ShakeCamera(1.3f);
    // The value is set, not added to. With 20 per action and a cap of 5, successive hits give 20,
    // 40, 60, 80, 100 and then 100 again.
    totalScoreEarned = baseScorePerAction * currentClickCombo;
    if (_scoreText) {
        // Off and on again: whatever the pop-up plays on activation starts afresh.
        _scoreText->gameObject()->SetActive(false);
        _scoreText->gameObject()->SetActive(true);
        if (_currentTrickButton) _scoreText->transform()->SetPosition(_currentTrickButton->transform()->position());
        _scoreText->SetText("+ " + std::to_string(totalScoreEarned));
    }
}

void TrickSegment::IncorrectPlayerAction() {
    ShakeCamera(5.0f);
    if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySFX("Locked");
    // The next hit pays the base score again. The combo label and totalScoreEarned keep their old
    // values until then.
    currentClickCombo = 0;
}

void TrickSegment::ShowComboLabel() {
    // On the stack: the label is longer than a string holds without the heap.
    char text[48];
    // The doubled percent sign prints a single one, and snprintf cuts the text at the array's
    // size.
    std::snprintf(text, sizeof text, "x <size=110%%>%d</size>", currentClickCombo);
    SetLabel(_currentComboText, text);
}

// ---- buttons ----

void TrickSegment::HideTrickButtons() {
    for (const Ref<Button>& button : _trickButtons)
        if (button) button->gameObject()->SetActive(false);
}

// An index out of range or an empty entry leaves _currentTrickButton as it was. A valid one
// becomes the current button even when value is false.
void TrickSegment::DisplayTrickButton(int trickNum, bool value) {
    if (trickNum < 0 || trickNum >= static_cast<int>(_trickButtons.size()) || !_trickButtons[static_cast<std::size_t>(trickNum)]) return;
    _currentTrickButton = _trickButtons[static_cast<std::size_t>(trickNum)]->gameObject();
    _currentTrickButton->SetActive(value);
}

void TrickSegment::GenerateNewButtonPos() {
    if (_scoreText) _scoreText->gameObject()->SetActive(false);
    ResetTrickSounds();
    HideTrickButtons();
    const int count = static_cast<int>(_trickButtons.size());
    // With fewer than two buttons no choice can differ from the previous one.
    if (count < 2) return;
    // The upper bound is exclusive, so each draw is a valid index. Drawing until the index differs
    // keeps one button from coming up twice in a row; as _previousButtonNumber starts at 0, the
    // first choice is not button 0 unless a segment has changed it.
    int index = Random::Range(0, count);
    while (index == _previousButtonNumber) index = Random::Range(0, count);
    _currentButtonNumber = _previousButtonNumber = index;
    DisplayTrickButton(index, true);
}

void TrickSegment::ShrinkButtons() { StartRoutine(ShrinkCurrentTrickButton()); }

Routine TrickSegment::ShrinkCurrentTrickButton() {
    float elapsed = 0.0f;
    while (elapsed < _timeTillButtonChanges) {
        if (!_isButtonPulsing) {
            // A multiplier above 1 stretches the shrink past the button's life. With 1.5 s and 1.3
            // the fraction at the end is 1.5 / 1.95, about 0.77, so the button is hidden at
            // roughly 0.23 of its size, not at zero. Below 1 the clamp holds the scale at zero.
            const float f = math::Clamp01(elapsed / (_timeTillButtonChanges * _scaleTimeMultiplier));
            if (_currentTrickButton) _currentTrickButton->transform()->SetLocalScale(vec3(1.0f - f));
        }
        co_await Wait::NextFrame();
        // Real seconds, standing still while paused; a pulse holds the button's life.
        if (!_isButtonPulsing) elapsed += Time::realDeltaTime;
    }
    HideTrickButtons();
    co_await Wait::Seconds(_buttonDelay);
    // The base version neither restores the scale nor starts another shrink; a segment that needs
    // these does them in its override.
    GenerateNewButtonPos();
}

Routine TrickSegment::MoveTowardsRandomPos(Ref<Transform> element, float) {
    if (!element) co_return;
    const vec3 p = element->position();
    const vec2 start(p.x, p.y), end = Randomisation::GetRandomPos();
    float elapsed = 0.0f;
    while (elapsed < _timeTillButtonChanges) {
        // The element may disappear during the wait between frames. The move then ends without
        // calling ReachedNewPosition.
        if (!element) co_return;
        // The loop ends before f reaches 1, so the last placement falls short of the end point.
        // With steps of 0.5 s over 1.5 s, f takes the values 0, 1/3 and 2/3.
        const float f = math::Clamp01(elapsed / _timeTillButtonChanges);
        const vec3 at(math::Mix(start, end, f), 0.0f);
        element->SetPosition(at);
        OnMoveStep(at, f);
        co_await Wait::NextFrame();
        // This follows Time::deltaTime, whereas the shrink counts realDeltaTime, so the two differ
        // in pace whenever those clocks do.
        elapsed += Time::deltaTime;
    }
    ReachedNewPosition();
}

void TrickSegment::ReachedNewPosition() { GenerateNewButtonPos(); }

void TrickSegment::OnMoveStep(vec3, float) {}

void TrickSegment::ShowFinishButton() {
    if (_finishButton) _finishButton->gameObject()->SetActive(true);
}

void TrickSegment::OnFinishButtonClick() {
    // The segment does not end itself here but hands the tap to the character's CharacterTrick.
    // Before the first start there is no master and a tap does nothing.
    if (master)
        if (CharacterTrick* trick = CharacterTrick::Of(master.Get())) trick->OnAntiGravityEnded(true);
}

// ---- helpers ----

void TrickSegment::PlayTrickSound() {
    if (AudioManager* audio = AudioManager::instance.Get()) audio->TrickSFX();
}

void TrickSegment::ResetTrickSounds() {
    // The counter belongs to AudioManager and outlives the segment, so it is set back at the
    // start, at the end and with each new button.
    if (AudioManager* audio = AudioManager::instance.Get()) audio->trickSuccess = 0;
}

void TrickSegment::ShakeCamera(float intensity) {
    if (Game* game = Game::instance.Get())
        if (CameraManager* cam = game->CamManager()) cam->SetCameraShake(intensity);
}

void TrickSegment::SetHudActive(bool value) {
    if (Game* game = Game::instance.Get())
        if (UserInterfaceManager* hud = game->_userInterfaceManager.Get()) hud->gameObject()->SetActive(value);
}

void TrickSegment::SetLabel(const Ref<Text>& label, std::string_view text) const {
    if (label) label->SetText(text);
}

void TrickSegment::SetActive(const Ref<GameObject>& object, bool value) const {
    if (object) object->SetActive(value);
}

}  // namespace game
