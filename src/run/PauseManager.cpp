/*
 * Freezes and releases the run through the global time scale. The Escape key, bound buttons and
 * the focus listener share TogglePause, and Game's static result flags stop the pause state from
 * changing once the run is won or lost. The listener added in Awake is removed by its token in
 * OnDestroy.
 */
#include "run/PauseManager.h"

#include "engine/core/Application.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/prefs/SettingsStore.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void PauseManager::Describe(Schema<PauseManager>& s) {
    s.Field("isPaused", &PauseManager::isPaused);
    s.Method("TogglePause", &PauseManager::TogglePause);
}
REGISTER_BEHAVIOUR(PauseManager);

void PauseManager::Awake() {
    Ref<PauseManager> self(this);
    _focusToken = Application::focusChanged.Add([self](bool lost) {
        if (self) self->OnFocusChanged(lost);
    });
}

void PauseManager::OnDestroy() { Application::focusChanged.Remove(_focusToken); }

void PauseManager::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) TogglePause();
}

void PauseManager::TogglePause() {
    if (!Game::isGameOver && !Game::isWin) isPaused = !isPaused;
    Time::timeScale = isPaused ? 0.0f : 1.0f;
}

void PauseManager::OnFocusChanged(bool lost) {
    if (!lost) return;  // coming back leaves the game paused until the player resumes
    const Game* game = Game::instance.Get();
    const bool running = game && game->isLevelStarted && !Game::isGameOver && !Game::isWin;
    // TogglePause flips the state, so without the isPaused test losing focus during a pause would
    // resume the game.
    if (running && !isPaused && gameObject()->activeInHierarchy()) TogglePause();
    // The app may not come back from the background: keep what has changed.
    SettingsStore::Save();
}

}  // namespace game
