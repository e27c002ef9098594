#pragma once
// Scenario tests of the game: a fresh world with every engine service installed headless, the
// fixture content of tests/fixtures/game, an own settings store, and frames of 1/60 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/EngineSession.h"
#include "character/SwipeControls.h"
#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/SettingsStore.h"
#include "presentation/AudioManager.h"
#include "run/Game.h"
#include "run/LevelMover.h"

namespace gametest {

class GameScenario : public ::testing::Test {
protected:
    std::filesystem::path dataDir;

    // The content folder the scenario plays; fixtures of other folders override it.
    virtual std::string ContentRoot() const { return PD_FIXTURES "/game"; }

    void SetUp() override {
        using namespace engine;
        Random::InitState(1);
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        Screen::SetSize(540, 960);
        Screen::ClearSafeArea();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("pd_game_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        app::EngineSetup setup;
        setup.contentRoot = ContentRoot();
        setup.dataDir = dataDir.string();
        // Also clears the run's statics left by the test before.
        app::StartEngine(setup);
    }

    void TearDown() override {
        using namespace engine;
        app::StopEngine();
        SettingsStore::Get().Close();
        Time::Reset();
        Log::SetEchoToStderr(true);
        std::filesystem::remove_all(dataDir);
    }

    static void Load(const std::string& scene) { engine::SceneManager::Get().LoadSceneNow(scene); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Input::BeginFrame();
            engine::World::Get().Frame(1.0 / 60.0);
        }
    }
    // One frame with a pointer event queued before it.
    static void Press(engine::vec2 at) {
        engine::Input::PointerDown(at);
        Frames(1);
    }
    static void Move(engine::vec2 to) {
        engine::Input::PointerMove(to);
        Frames(1);
    }
    static void Release(engine::vec2 at) {
        engine::Input::PointerUp(at);
        Frames(1);
    }
    static void Back() {
        engine::Input::BackKey();
        Frames(1);
    }
    // Loads the level and starts it with a tap in the middle of the screen.
    static void StartLevel(const std::string& scene = "Level") {
        Load(scene);
        Frames(1);
        Press({270, 480});
        Release({270, 480});
    }
};

}  // namespace gametest
