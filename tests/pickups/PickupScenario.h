#pragma once
// Scenario tests of the pickups: the game's scenario set-up with the content of
// tests/fixtures/pickups (the shipped pickup templates beside the game fixture's small rider, HUD
// and audio), the level "Pickups" loaded and its rider found.
#include <string>

#include "character/CharacterMaster.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "run/GameScenario.h"

namespace pickuptest {

class PickupScenario : public gametest::GameScenario {
protected:
    game::CharacterMaster* player = nullptr;

    void SetUp() override {
        using namespace engine;
        GameScenario::SetUp();
        Assets::Clear();
        Assets::SetContentRoot(PD_FIXTURES "/pickups");
        SceneBuild::RegisterTemplateLoader();
        LayerMask::LoadFromContent();
        SceneManager::Get().LoadSceneList();
        Load("Pickups");
        Frames(2);
        player = game::Game::instance ? game::Game::instance->_player.Get() : nullptr;
        ASSERT_NE(player, nullptr);
    }

    // Starts the level "Pickups" afresh (the countdown skipped), lets it run `settle` frames and
    // finds its new rider.
    void StartPickups(int settle) {
        StartLevel("Pickups");
        Frames(settle);
        player = game::Game::instance ? game::Game::instance->_player.Get() : nullptr;
        ASSERT_NE(player, nullptr);
    }

    // A copy of a shipped pickup template, placed relative to the rider (at the scene root, so a
    // moving level does not carry it).
    static engine::GameObject* Spawn(const std::string& name, engine::vec3 at) {
        using namespace engine;
        GameObject* copy = Instantiate(Assets::Load<Template>("templates/pickups/" + name)->root());
        copy->transform()->SetPosition(at);
        return copy;
    }
    engine::vec3 Beside(engine::vec3 offset) const { return player->transform()->position() + offset; }
    // Far enough from the rider that nothing touches it until it is moved.
    engine::vec3 Away() const { return Beside({0, 0, 60}); }

    static int CountLive(const std::string& name) {
        int n = 0;
        for (engine::GameObject* go : engine::AllLiveObjects())
            if (go->name == name && !go->IsDestroyRequested() && !go->isPrototype()) ++n;
        return n;
    }
    static bool Alive(const engine::Ref<engine::GameObject>& go) { return go && !go->IsDestroyRequested(); }
};

}  // namespace pickuptest
