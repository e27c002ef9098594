/*
 * Runs every scene change and decides which scene a request really means. The public calls settle
 * on an index, and StartLoad then replaces any running routine with a new LoadAsynchronously. That
 * routine swaps the menu for the loading screen and tells the sound hub which scene is being left.
 * It then waits frame by frame until the new scene may take over.
 */
#include "run/LoadingHandler.h"

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "run/Game.h"
#include "run/ILevelCast.h"
#include "run/IRunSound.h"
#include "run/SceneQuery.h"

namespace game {

using namespace engine;

void LoadingHandler::Describe(Schema<LoadingHandler>& s) {
    s.Field("loadingScreenVisuals", &LoadingHandler::loadingScreenVisuals);
    s.Field("progressBarSlider", &LoadingHandler::progressBarSlider);
    s.Field("minLevel", &LoadingHandler::minLevel);
    s.Field("MaxLevel", &LoadingHandler::MaxLevel);
    s.Field("loadingScreenBackgroundVisuals", &LoadingHandler::loadingScreenBackgroundVisuals);
    s.Field("menuVisuals", &LoadingHandler::menuVisuals);
    s.Method("LoadLevel", &LoadingHandler::LoadLevel);
    s.Method("LoadEndlessMode", &LoadingHandler::LoadEndlessMode);
    s.Method("LoadNextLevel", &LoadingHandler::LoadNextLevel);
    s.Method("LoadRandomLevel", &LoadingHandler::LoadRandomLevel);
    s.Method("RestartLevel", &LoadingHandler::RestartLevel);
    s.Method("LoadMainMenu", &LoadingHandler::LoadMainMenu);
    s.Method("QuitGame", &LoadingHandler::QuitGame);
}
REGISTER_BEHAVIOUR(LoadingHandler);

LoadingHandler* LoadingHandler::InScene(const Scene* scene) { return SceneQuery::FindInScenes<LoadingHandler>(scene); }

// The build's scene count replaces whatever MaxLevel held, so the range checks and the endless
// index follow the real scene list. The handler also registers itself with Game for the menus.
void LoadingHandler::Awake() {
    MaxLevel = SceneManager::Get().sceneCountInBuildSettings();
    Game::_loadingHandler = this;
}

// An index at or past MaxLevel is not an error: it becomes a random level, so play can go on after
// the last scene. A negative index leaves the current scene as it is.
void LoadingHandler::LoadLevel(int levelToLoad) {
    if (levelToLoad >= MaxLevel) {
        LoadRandomLevel();
        return;
    }
    if (levelToLoad < 0) {
        Log::Warning("LoadingHandler: there is no scene " + std::to_string(levelToLoad) + "; nothing is loaded.");
        return;
    }
    StartLoad(levelToLoad);
}

void LoadingHandler::LoadRandomLevel() {
    const int active = SceneManager::Get().activeSceneIndex();
    // The last regular level and the endless level are never drawn; neither is the active scene.
    std::vector<int> candidates;
    // With 10 scenes and minLevel 2 the range is 2 to 7; if scene 4 is active, the candidates are
    // 2, 3, 5, 6 and 7.
    for (int i = minLevel; i < MaxLevel - 2; ++i)
        if (i != active) candidates.push_back(i);
    if (candidates.empty()) {
        // Redrawing could never end here: the main menu is the one place left to go.
        Log::Warning("LoadingHandler: no level other than the active scene can be drawn at random; loading the main menu.");
        // StartLoad is called directly, behind its own range check. LoadLevel would send an index
        // past the end back to LoadRandomLevel, and with too few scenes the two would call each
        // other without end.
        if (kMainMenuIndex < MaxLevel) StartLoad(kMainMenuIndex);
        return;
    }
    // The list above has shown that the range holds an index other than the active one, so the
    // redraw can succeed.
    int level = Random::Range(minLevel, MaxLevel - 2);
    while (level == active) level = Random::Range(minLevel, MaxLevel - 2);
    LoadLevel(level);
}

// With 10 scenes, level 7 leads to 8. From 8 the next index would be 9, the endless level, so a
// random level is loaded instead.
void LoadingHandler::LoadNextLevel() {
    const int count = SceneManager::Get().sceneCountInBuildSettings();
    const int next = SceneManager::Get().activeSceneIndex() + 1;
    if (next > count - 2) LoadRandomLevel();
    else StartLoad(next);
}

void LoadingHandler::LoadEndlessMode() { StartLoad(MaxLevel - 1); }

void LoadingHandler::RestartLevel() { StartLoad(SceneManager::Get().activeSceneIndex()); }

void LoadingHandler::LoadMainMenu() { LoadLevel(kMainMenuIndex); }

void LoadingHandler::QuitGame() {
    Log::Info("Quitting the game.");
    Application::Quit();
}

// A new request drops the routine of an earlier one, so only one routine drives the progress bar
// and the hand-over.
void LoadingHandler::StartLoad(int levelToLoad) {
    StopAllRoutines();
    StartRoutine(LoadAsynchronously(levelToLoad));
}

Routine LoadingHandler::LoadAsynchronously(int levelToLoad) {
    _loadingLevel = levelToLoad;
    if (menuVisuals) menuVisuals->SetActive(false);
    SceneManager& scenes = SceneManager::Get();
    // The start-up scene is not remembered, so it never counts as the scene the player came from.
    if (scenes.activeSceneName() != "Startup")
        if (IRunSound* audio = ILevelCast::current ? ILevelCast::current->Sound() : nullptr)
            audio->RememberPreviousScene(scenes.activeSceneName(), scenes.activeSceneIndex());
    Log::Info("We are loading the level async and level to load is " + std::to_string(levelToLoad));
    if (loadingScreenVisuals) loadingScreenVisuals->SetActive(true);
    if (loadingScreenBackgroundVisuals) loadingScreenBackgroundVisuals->SetActive(true);

    const auto operation = scenes.LoadSceneAsync(levelToLoad);
    if (!operation) co_return;
    operation->allowSceneActivation = false;
    while (!operation->isDone) {
        if (progressBarSlider) progressBarSlider->SetValue(operation->progress * 100.0f);
        // Progress waits at 0.9 while activation is held back, so this value means the scene is
        // ready. The bar would stand at 90 here, hence the explicit 100.
        if (operation->progress == 0.9f) {
            if (progressBarSlider) progressBarSlider->SetValue(100.0f);
            operation->allowSceneActivation = true;
            Time::timeScale = 1.0f;
        }
        co_await Wait::NextFrame();
    }
}

}  // namespace game
