/*
 * Brings the engine's global state up for a run and takes it down again, so that several runs can
 * follow each other in one process. Starting clears what an earlier run left, points the engine at
 * its content and data folders, then adds the systems and services. Stopping goes through the
 * world, the services and the settings in that order. The game's own statics are reset separately,
 * and only in builds that contain the game.
 */
#include "app/EngineSession.h"

#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Backend.h"
#include "engine/platform/Input.h"
#include "engine/prefs/SettingsStore.h"

#if PD_APP_HAS_GAME
#include "character/SwipeControls.h"
#include "level/LevelGenerator.h"
#include "level/ObjectPooler.h"
#include "presentation/AudioManager.h"
#include "run/Game.h"
#include "run/LevelMover.h"
#endif

namespace app {

void StartEngine(const EngineSetup& setup) {
    using namespace engine;
    // A run starts from nothing, also when one process runs several (tests).
    Time::Reset();
    Input::Reset();
    Application::ResetQuit();
    SceneManager::Get().Reset();
    World& world = World::Get();
    world.Clear();
    Assets::Clear();  // cached templates pointed into the world just cleared
    Assets::SetContentRoot(setup.contentRoot);
    Application::SetPersistentDataPath(setup.dataDir);
    SettingsStore::Get().Open(setup.dataDir);
    // The scene manager is added before the services are installed and the settings store after
    // them; this order matters to the frame.
    world.AddSystem(&SceneManager::Get());
    SceneBuild::RegisterTemplateLoader();
    LayerMask::LoadFromContent();
    SceneManager::Get().LoadSceneList();

    ServiceContext services;
    services.headless = setup.headless;
    services.backend = setup.backend;
    // Without a backend the && stops early and the services are told there are no graphics.
    services.hasGraphics = setup.backend && setup.backend->hasGraphics();
    services.captureAudioPath = setup.captureAudioPath;
    InstallServices(services);
    // Settings are flushed last in the frame, after every service has run.
    world.AddSystem(&SettingsStore::Get());
    ResetRunState();
}

// In a build without the game this does nothing, and StartEngine can call it all the same.
void ResetRunState() {
#if PD_APP_HAS_GAME
    game::Game::instance.Reset();
    game::Game::_loadingHandler.Reset();
    game::Game::Score = 0.0f;
    game::Game::DistanceTravelled = 0.0f;
    game::Game::CoinsCollected = 0;
    game::Game::isGameOver = false;
    game::Game::isWin = false;
    game::LevelMover::Instance.Reset();
    game::AudioManager::instance.Reset();
    game::ObjectPooler::Instance.Reset();
    game::LevelGenerator::Instance.Reset();
    game::SwipeControls::ResetFlags();
#endif
}

// Settings are saved after the services have shut down, so a value set during their shutdown is
// still included. The two systems removed are the ones StartEngine added.
void StopEngine() {
    using namespace engine;
    World& world = World::Get();
    world.Clear();
    ShutdownServices();
    SettingsStore::Save();
    world.RemoveSystem(&SettingsStore::Get());
    world.RemoveSystem(&SceneManager::Get());
    SceneManager::Get().Reset();
    Assets::Clear();
}

}  // namespace app
