/*
 * Keeps the state of one run: distance, score, coins, level speed and the end flags. Awake loads
 * the coins and lets the current ILevelCast assemble the level; Update then advances the run,
 * passes on the steering speed, plays the game-over sounds and stores coins. Score, coins and end
 * flags are static and outlive the object, so OnDestroy clears them, except for the coins, which
 * go to the settings, where the next Awake reads them.
 */
#include "run/Game.h"

#include <cmath>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/prefs/SettingsStore.h"
#if PD_GAME_HAS_ANALYTICS
#include "engine/services/Analytics.h"
#endif
#include "run/ILevelCast.h"
#include "run/IRunSound.h"
#include "run/LevelMover.h"
#include "run/PauseManager.h"
#include "run/ProgressKeys.h"
#include "run/RunTrace.h"

namespace game {

using namespace engine;

void Game::Describe(Schema<Game>& s) {
    s.Field("_playerTemplates", &Game::_playerTemplates);
    s.Field("_cameraParentTemplate", &Game::_cameraParentTemplate);
    s.Field("_userInterfaceTemplate", &Game::_userInterfaceTemplate);
    s.Field("_audioManagerTemplate", &Game::_audioManagerTemplate);
    s.Field("levelMover", &Game::levelMover);
    s.Field("moveSensitivity", &Game::moveSensitivity);
    s.Field("HasIntroDialogue", &Game::HasIntroDialogue);
    s.Field("isLevelStatic", &Game::isLevelStatic);
    s.Field("isEndlessMode", &Game::isEndlessMode);
    s.Method("ResumeGame", &Game::ResumeGame);
    s.Method("ResetLevelSpeed", &Game::ResetLevelSpeed);
    s.Method("ChangeLevelSpeed", &Game::ChangeLevelSpeed);
}
REGISTER_BEHAVIOUR(Game);

// A missing template is logged and gives null, so the caller has to test the result.
GameObject* Game::Copy(const Ref<GameObject>& templ, const char* what) {
    if (!templ) {
        Log::Error(std::string("Game: no ") + what + " template is set; the level runs without it.");
        return nullptr;
    }
    // A copy at the scene root, at the template's own placement.
    return Instantiate(templ.Get());
}

void Game::Awake() {
    // A Game already due for destruction gives up its place to the new one; a live one keeps it.
    if (!instance || instance->IsDestroyRequested()) instance = this;
    pauseManager = GetComponent<PauseManager>();
    CoinsCollected = static_cast<int>(std::lround(SettingsStore::GetFloat(ProgressKeys::Coins)));

    // Comes after the pause manager and coins are set and before levelMover is read below.
    if (ILevelCast* cast = ILevelCast::current) cast->Assemble(*this);

    AudioSwitch = false;
    if (levelMover) OriginalSpeed = levelMover->baseLevelMoveStep;
    else Log::Error("Game: no LevelMover is set; the level cannot start.");
    _levelCoins = CoinsCollected;
    _storedCoins = CoinsCollected;
    Ref<Game> self(this);
    _focusToken = Application::focusChanged.Add([self](bool lost) {
        if (self) self->OnFocusChanged(lost);
    });
    RunTrace::Install();
}

void Game::Start() {
    // The stored count comes from a file a player can edit: the level number saturates.
    const int completed = SettingsStore::GetInt(ProgressKeys::LevelsCompleted);
    // With 4 levels completed this is level 5. At the largest int the sum would overflow, so the
    // number stays there.
    currentLevel = completed < std::numeric_limits<int>::max() ? completed + 1 : completed;
#if PD_GAME_HAS_ANALYTICS
    Analytics::GameStarted(currentLevel);
#endif
}

void Game::Update() {
    // The options' sensitivity slider takes effect at once, also from the pause menu.
    moveSensitivity = SettingsStore::GetFloat(ProgressKeys::MoveSensitivity, ProgressKeys::DefaultMoveSensitivity);
    // moveSensitivity is refreshed before SetSteeringSpeed hands this Game to the cast, so the
    // cast can use this frame's value.
    AdvanceRun();
    SetSteeringSpeed();
    PlayGameOverAudio();
    StoreCoinsWhenDue();
}

void Game::StoreCoinsWhenDue() {
    // A line of coins changes the total every frame: the first change starts a short wait, and
    // everything collected until it ends is stored in one settings write.
    constexpr double kStoreDelay = 0.5;
    // A total back at the stored value cancels the wait.
    if (CoinsCollected == _storedCoins) {
        _coinsDueAt = -1.0;
        return;
    }
    // -1 means no wait is running, so later changes do not push the deadline back: coins picked up
    // at 10.0, 10.3 and 10.4 s are stored together on the first frame at or after 10.5 s. Unscaled
    // time keeps this going during a pause.
    if (_coinsDueAt < 0.0) _coinsDueAt = Time::unscaledTime + kStoreDelay;
    if (Time::unscaledTime >= _coinsDueAt) StoreCoins();
}

void Game::StoreCoins() {
    SettingsStore::SetFloat(ProgressKeys::Coins, static_cast<float>(CoinsCollected));
    _storedCoins = CoinsCollected;
    _coinsDueAt = -1.0;
}

void Game::OnFocusChanged(bool lost) {
    if (!lost) return;
    // The app may be killed in the background without another frame.
    if (CoinsCollected != _storedCoins) StoreCoins();
    SettingsStore::Save();
}

void Game::AdvanceRun() {
    if (isGameOver || isWin || !levelMover || !levelMover->_levelStarted) return;
    const float d = levelMover->baseLevelMoveStep * Time::deltaTime;
    DistanceTravelled += d;
    Score += d;
}

void Game::SetSteeringSpeed() {
    if (ILevelCast* cast = ILevelCast::current) cast->SetSteeringSpeed(*this);
}

void Game::PlayGameOverAudio() {
    if (!isGameOver || AudioSwitch) return;
    // Set before the sound is looked up, so the sounds are tried once per run, even when there is
    // nothing to play them.
    AudioSwitch = true;
    IRunSound* audio = ILevelCast::current ? ILevelCast::current->Sound() : nullptr;
    if (!audio) return;
    audio->PlaySFX("Fail");
    audio->PlaySFX("Record Scratch");
    audio->SwitchToLowPassFilter(1.0f);
}

void Game::OnDestroy() {
    Application::focusChanged.Remove(_focusToken);
    Score = 0.0f;
    DistanceTravelled = 0.0f;
    isGameOver = false;
    isWin = false;
    StoreCoins();
    // At once: when the program quits mid-level the world goes after the last end-of-frame flush.
    SettingsStore::Save();
}

CameraManager* Game::CamManager() const {
    return ILevelCast::current ? ILevelCast::current->Camera(*this) : nullptr;
}

bool Game::isPaused() const { return pauseManager && pauseManager->IsPaused(); }

// Saves the current speeds for ResetLevelSpeed, so one call has to be undone before the next: a
// second in a row would save the first one's speed.
void Game::ChangeLevelSpeed(int speed) {
    if (!levelMover) return;
    originalBaseSpeed = levelMover->baseLevelMoveStep;
    originalMaxSpeed = levelMover->maxLevelMoveSpeed;
    levelMover->baseLevelMoveStep = static_cast<float>(speed);
    levelMover->maxLevelMoveSpeed = static_cast<float>(speed);
}

void Game::ResetLevelSpeed() {
    if (!levelMover) return;
    // Goes back to the speed the level had already reached: with an OriginalSpeed of 10 and 14
    // saved, 14 and its saved maximum return.
    if (originalBaseSpeed > OriginalSpeed) {
        levelMover->baseLevelMoveStep = originalBaseSpeed;
        levelMover->maxLevelMoveSpeed = originalMaxSpeed;
    } else {
        levelMover->baseLevelMoveStep = OriginalSpeed;
        levelMover->maxLevelMoveSpeed = OriginalSpeed;
    }
}

float Game::GetLevelSpeed() const {
    return levelMover && levelMover->_levelStarted ? levelMover->baseLevelMoveStep : 0.0f;
}

void Game::ResumeGame() {
    // This is a toggle, so it is meant to be called while the game is paused.
    if (pauseManager) pauseManager->TogglePause();
}

}  // namespace game
