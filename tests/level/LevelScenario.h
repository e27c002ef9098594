#pragma once
// Scenario tests of the level world: a fresh world with every engine service installed headless, a
// content folder (the level fixtures or the shipped content), an own settings store, frames of 1/60 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "character/CharacterMaster.h"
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
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/SettingsStore.h"
#include "level/LevelGenerator.h"
#include "level/ObjectPooler.h"
#include "presentation/AudioManager.h"
#include "run/Game.h"
#include "run/LevelMover.h"

namespace leveltest {

class LevelScenario : public ::testing::Test {
protected:
    std::filesystem::path dataDir;

    virtual std::string ContentRoot() const { return PD_FIXTURES "/level"; }

    void SetUp() override {
        using namespace engine;
        Random::InitState(1);
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        Screen::SetSize(540, 960);
        Screen::ClearSafeArea();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("pd_level_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        app::EngineSetup setup;
        setup.contentRoot = ContentRoot();
        setup.dataDir = dataDir.string();
        app::StartEngine(setup);
        game::Game::instance.Reset();
        game::LevelMover::Instance.Reset();
        game::AudioManager::instance.Reset();
        game::ObjectPooler::Instance.Reset();
        game::LevelGenerator::Instance.Reset();
        game::SwipeControls::ResetFlags();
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
    static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    // The first press starts the level.
    static void Tap() {
        engine::Input::PointerDown({270, 480});
        Frames(1);
        engine::Input::PointerUp({270, 480});
        Frames(1);
    }

    static game::LevelGenerator* Generator() { return game::LevelGenerator::Instance.Get(); }
    static game::ObjectPooler* Pooler() { return game::ObjectPooler::Instance.Get(); }
    static engine::Transform* Player() {
        auto* game = game::Game::instance.Get();
        return game && game->_player ? game->_player->transform() : nullptr;
    }
    static engine::GameObject* Prototype(const std::string& templatePath) {
        auto t = engine::Assets::Load<engine::Template>(templatePath);
        return t ? t->root() : nullptr;
    }
    static int CountLog(engine::LogLevel level, const std::string& part) {
        int n = 0;
        for (const auto& e : engine::Log::Captured())
            if (e.level == level && e.text.find(part) != std::string::npos) ++n;
        return n;
    }
    static int CountLevel(engine::LogLevel level) {
        int n = 0;
        for (const auto& e : engine::Log::Captured())
            if (e.level == level) ++n;
        return n;
    }
};

}  // namespace leveltest
