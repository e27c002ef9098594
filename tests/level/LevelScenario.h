#pragma once
// Scenario tests of the level world: a fresh world with every engine service installed headless, a
// content folder (the level fixtures or the shipped content), an own settings store, frames of 1/60 s.
#include <string>

#include "character/CharacterMaster.h"
#include "engine/core/Assets.h"
#include "engine/core/Template.h"
#include "level/LevelGenerator.h"
#include "level/ObjectPooler.h"
#include "run/Game.h"
#include "run/GameScenario.h"

namespace leveltest {

class LevelScenario : public gametest::GameScenario {
protected:
    std::string ContentRoot() const override { return PD_FIXTURES "/level"; }

    static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    // The first press starts the level.
    static void Tap() {
        Press({270, 480});
        Release({270, 480});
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
