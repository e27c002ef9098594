/*
 * Counts taps during the landing segment and turns the last required one into a landing. Earlier
 * taps only move play to a new button. The last one swaps the landing visuals for the score, tells
 * the character's trick controller of the success and schedules the segment's end, which restores
 * the state for the next use.
 */
#include "tricks/LandingTrick.h"

#include <cstdio>

#include "character/CharacterMaster.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tricks/CharacterTrick.h"

namespace game {

using namespace engine;

void LandingTrick::Describe(Schema<LandingTrick>& s) {
    s.Base<ButtonMashingTrick>();
    s.Field("_buttonPressesRequired", &LandingTrick::_buttonPressesRequired);
    s.Field("_canButtonsShrink", &LandingTrick::_canButtonsShrink);
    s.Field("_scoreHolder", &LandingTrick::_scoreHolder);
    s.Field("_landingVisuals", &LandingTrick::_landingVisuals);
    s.Method("OnTrickSegmentEnd", &LandingTrick::OnTrickSegmentEnd);
}
REGISTER_BEHAVIOUR(LandingTrick);

void LandingTrick::ExecuteTrick() {
    // Taps after the landing (while the score shows) count for nothing.
    if (_landed) return;
    // With 3 presses required, the taps that find counts 0 and 1 go on to a new button; the third
    // finds 2 >= 2 and lands.
    if (_buttonsPressed >= _buttonPressesRequired - 1) {
        // Runs before the controller is told, so _landed is already set and the label has read the
        // banked score when OnLandSuccess starts.
        LandSucessfully();
        if (master)
            if (CharacterTrick* trick = CharacterTrick::Of(master.Get())) trick->OnLandSuccess();
        return;
    }
    GenerateNewButtonPos();
    _buttonsPressed += 1;
}

void LandingTrick::ShrinkButtons() {
    if (_canButtonsShrink) TrickSegment::ShrinkButtons();
}

void LandingTrick::LandSucessfully() {
    _landed = true;
    SetActive(_scoreHolder, true);
    SetActive(_landingVisuals, false);
    HideTrickButtons();
    if (_ButtonMashBorder) _ButtonMashBorder->SetEnabled(false);
    SetActive(_explosion, false);
    const CharacterTrick* trick = CharacterTrick::Of(master.Get());
    char digits[32];
    std::snprintf(digits, sizeof digits, "%03d", trick ? trick->bankedTrickScore : 0);
    SetLabel(_totalScoreEarnedText, digits);
    Invoke("OnTrickSegmentEnd", 2.0f);
}

void LandingTrick::OnTrickSegmentEnd() {
    // Drops a delayed call still pending, so an end that comes by another way is not followed by a
    // second one.
    CancelInvoke("OnTrickSegmentEnd");
    _buttonsPressed = 0;
    _landed = false;
    SetActive(_landingVisuals, true);
    SetActive(_scoreHolder, false);
    ButtonMashingTrick::OnTrickSegmentEnd();
}

}  // namespace game
