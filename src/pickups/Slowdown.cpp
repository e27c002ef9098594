/*
 * Runs one slowdown from activation to removal. OnEnable shows the prompt and calls BeginSlowdown,
 * which filters the music, lowers the speed and sets two timers. The zone ends when the
 * StopSlowdown timer runs out or when Update sees a drag after CheckInput has allowed it,
 * whichever is first.
 */
#include "pickups/Slowdown.h"

#include "character/SwipeControls.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "pickups/TutorialPrompt.h"
#include "presentation/AudioManager.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void Slowdown::Describe(Schema<Slowdown>& s) {
    s.Field("_slowDownTime", &Slowdown::_slowDownTime);
    s.Field("_tutorialPrompt", &Slowdown::_tutorialPrompt);
    s.Field("_inputToExit", &Slowdown::_inputToExit);
    s.Field("_allowExit", &Slowdown::_allowExit);
    s.Method("BeginSlowdown", &Slowdown::BeginSlowdown);
    s.Method("StopSlowdown", &Slowdown::StopSlowdown);
    s.Method("CheckInput", &Slowdown::CheckInput);
}
REGISTER_BEHAVIOUR(Slowdown);

void Slowdown::OnEnable() {
    if (_stopped) return;
    if (_tutorialPrompt) _tutorialPrompt->ShowMovementPrompt();
    BeginSlowdown();
}

void Slowdown::BeginSlowdown() {
    if (AudioManager* audio = AudioManager::instance.Get()) audio->SwitchToLowPassFilter(1.0f);
    // The fifth is taken from OriginalSpeed, not from the current speed, and rounded to a whole
    // number: 12 gives 2.4 and so 2, 14 gives 2.8 and so 3.
    if (Game* game = Game::instance.Get())
        game->ChangeLevelSpeed(static_cast<int>(math::RoundHalfEven(game->OriginalSpeed * 0.2f)));
    Invoke("StopSlowdown", _slowDownTime);
    Invoke("CheckInput", 0.5f);
    Log::Info("Slowdown begins: ", gameObject()->name);
}

void Slowdown::CheckInput() { _allowExit = true; }

void Slowdown::Update() {
    // With any other _inputToExit no input ends the zone, and only the timer does.
    if (_allowExit && SwipeControls::isDragging && _inputToExit == InputChoices::Dragging) StopSlowdown();
}

void Slowdown::StopSlowdown() {
    // The behaviour goes at the end of the frame; until then a second stop must not reset twice.
    if (_stopped) return;
    _stopped = true;
    if (_tutorialPrompt) _tutorialPrompt->HideMovementPrompt();
    if (AudioManager* audio = AudioManager::instance.Get()) audio->SwitchToNoFilter(1.0f);
    if (Game* game = Game::instance.Get()) game->ResetLevelSpeed();
    // After a drag the StopSlowdown timer is still pending and is dropped here.
    CancelInvoke();
    Log::Info("Slowdown ends: ", gameObject()->name);
    Destroy(this);
}

}  // namespace game
