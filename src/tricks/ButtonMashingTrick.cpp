/*
 * Runs a trick in which one drifting button is tapped for score. GenerateNewButtonPos lets the
 * base class pick the button, resets its look and the combo, and starts the drift; the drift then
 * reports through OnMoveStep and ReachedNewPosition. Taps arrive in ExecuteTrick, which shows the
 * burst, lets the base class do its part and starts a pulse of the button's scale.
 */
#include "tricks/ButtonMashingTrick.h"

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

using namespace engine;

void ButtonMashingTrick::Describe(Schema<ButtonMashingTrick>& s) {
    s.Base<TrickSegment>();
    s.Field("_increaseButtonDelay", &ButtonMashingTrick::_increaseButtonDelay);
    s.Field("_canButtonPulse", &ButtonMashingTrick::_canButtonPulse);
    s.Field("_ButtonMashBorder", &ButtonMashingTrick::_ButtonMashBorder);
    s.Field("_buttonShrinkColours", &ButtonMashingTrick::_buttonShrinkColours);
    s.Field("_explosion", &ButtonMashingTrick::_explosion);
    s.Method("HideBurst", &ButtonMashingTrick::HideBurst);
}
REGISTER_BEHAVIOUR(ButtonMashingTrick);

// Copes with a list of any length: an empty one gives white, and an index past the end gives the
// last colour. With a single colour, index 1 becomes min(1, 0) = 0, so the button keeps that
// colour for its whole life.
Color ButtonMashingTrick::ShrinkColour(int index) const {
    if (_buttonShrinkColours.empty()) return Color::White();
    return _buttonShrinkColours[std::min<std::size_t>(static_cast<std::size_t>(index), _buttonShrinkColours.size() - 1)];
}

void ButtonMashingTrick::OnTrickSegmentStart(CharacterMaster* playing) {
    TrickSegment::OnTrickSegmentStart(playing);
    GenerateNewButtonPos();
    SetActive(_explosion, false);
}

void ButtonMashingTrick::GenerateNewButtonPos() {
    TrickSegment::GenerateNewButtonPos();
    if (!_currentTrickButton) return;
    // The image belongs to the button just picked, so it is fetched again for each new one;
    // OnMoveStep tints whatever is stored here.
    _currentTrickImage = _currentTrickButton->GetComponent<Image>();
    if (_currentTrickImage) _currentTrickImage->color = ShrinkColour(0);
    if (_ButtonMashBorder) _ButtonMashBorder->SetEnabled(true);
    SetActive(_explosion, false);
    // The button may have been used before, so its size goes back to 1 before it starts to shrink.
    _currentTrickButton->transform()->SetLocalScale(vec3(1.0f));
    currentClickCombo = 0;
    ShrinkButtons();
    StartRoutine(MoveTowardsRandomPos(Ref<Transform>(_currentTrickButton->transform()), _scaleTimeMultiplier));
}

void ButtonMashingTrick::OnMoveStep(vec3 at, float f) {
    if (_ButtonMashBorder) _ButtonMashBorder->transform()->SetPosition(at);
    if (_currentTrickImage) {
        // At f = 0.25 the colour is three quarters the first and one quarter the second.
        const vec4 c = math::Mix(ShrinkColour(0).ToVec4(), ShrinkColour(1).ToVec4(), f);
        _currentTrickImage->color = Color(c);
    }
}

void ButtonMashingTrick::HideBurst() { SetActive(_explosion, false); }

void ButtonMashingTrick::ReachedNewPosition() {
    if (_ButtonMashBorder) _ButtonMashBorder->SetEnabled(false);
    SetActive(_explosion, false);
}

void ButtonMashingTrick::ExecuteTrick() {
    if (_explosion && _currentTrickButton) {
        _explosion->transform()->SetPosition(_currentTrickButton->transform()->position());
        // Off and then on, so that a tap which finds the burst still showing starts it again.
        _explosion->SetActive(false);
        _explosion->SetActive(true);
        // A burst, not a mark: it goes again a moment later.
        CancelInvoke("HideBurst");
        // With the earlier call cancelled, a second tap 0.2 seconds after the first keeps the
        // burst for another 0.3 seconds, not 0.1.
        Invoke("HideBurst", 0.3f);
    }
    TrickSegment::ExecuteTrick();
    if (_canButtonPulse) {
        // At most one pulse runs, so an older one cannot wake up later and change the scale or
        // clear the flag.
        if (lastRoutine) StopRoutine(lastRoutine);
        lastRoutine = StartRoutine(IncreaseButtonScale());
    }
}

Routine ButtonMashingTrick::IncreaseButtonScale() {
    _isButtonPulsing = true;
    if (_currentTrickButton) _currentTrickButton->transform()->SetLocalScale(_currentTrickButton->transform()->localScale() + vec3(0.1f));
    co_await Wait::Seconds(_increaseButtonDelay);
    // Tested again because the button may have gone during the wait.
    if (_currentTrickButton) _currentTrickButton->transform()->SetLocalScale(_currentTrickButton->transform()->localScale() - vec3(0.4f));
    _isButtonPulsing = false;
}

void ButtonMashingTrick::OnTrickSegmentEnd() {
    TrickSegment::OnTrickSegmentEnd();
    // A pulse stopped during its wait never reaches its own last line, so the flag is cleared here
    // too.
    _isButtonPulsing = false;
    lastRoutine = {};
    if (_currentTrickButton) _currentTrickButton->transform()->SetLocalScale(vec3(1.0f));
}

}  // namespace game
