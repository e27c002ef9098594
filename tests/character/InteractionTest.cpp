/*
 * Places probe objects around the rider in the loaded level, runs a number of frames, and reads
 * back how often the rider made them react. A probe counts its own reactions, so the tests can
 * tell a single reaction from one per frame. Position, layer, hierarchy, the game-over flag and
 * the rider's state are varied to show which of them stop a reaction. The last test leaves the
 * probes aside and follows the particle objects as the rider switches effects.
 */
#include "run/GameScenario.h"

#include "character/CharacterMaster.h"
#include "character/Interactable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"

using namespace engine;
using game::CharacterMaster;
using game::Game;

namespace {

// Counts its reactions; reacts once when it calls the base, every frame of contact otherwise.
class ProbeInteractable : public game::Interactable {
public:
    static void Describe(Schema<ProbeInteractable>& s) {
        s.Base<game::Interactable>();
        s.Field("callBase", &ProbeInteractable::callBase);
        s.Field("collectable", &ProbeInteractable::collectable);
    }
    bool callBase = true;
    bool collectable = false;
    int reactions = 0;
    bool isCollectable() const override { return collectable; }
    // The count goes up before the base is called, so it records calls whether or not the base
    // runs.
    void Interacted() override {
        ++reactions;
        if (callBase) Interactable::Interacted();
    }
};
REGISTER_BEHAVIOUR(ProbeInteractable);

class Interaction : public gametest::GameScenario {
protected:
    CharacterMaster* player = nullptr;
    void SetUp() override {
        GameScenario::SetUp();
        Load("Level");
        Frames(2);
        // The level's objects have had two frames to start by now, and the probes are positioned
        // relative to this pointer.
        player = Game::instance->_player.Get();
        ASSERT_NE(player, nullptr);
    }
    // A probe with a trigger sphere on the "Interactable" layer, beside the rider.
    ProbeInteractable* Probe(vec3 offset, bool callBase = true, bool onChild = false, bool collectable = false) {
        GameObject* holder = GameObject::Create("Probe");
        holder->transform()->SetPosition(player->transform()->position() + offset);
        GameObject* colliderObject = holder;
        if (onChild) {
            colliderObject = GameObject::Create("ProbeCollider", holder->transform());
            // A zero local offset keeps the collider where the holder is, so a child probe differs
            // from a plain one in hierarchy and not in reach.
            colliderObject->transform()->SetLocalPosition(vec3(0.0f));
        }
        colliderObject->layer = LayerMask::NameToLayer("Interactable");
        auto* sphere = colliderObject->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.3f;
        auto* probe = holder->AddComponent<ProbeInteractable>();
        probe->callBase = callBase;
        probe->collectable = collectable;
        return probe;
    }
};

TEST_F(Interaction, AnInteractableReactsOnceWhenItCallsTheBaseAndEveryFrameOtherwise) {
    ProbeInteractable* once = Probe({0, 0.7f, 0.2f});
    ProbeInteractable* always = Probe({0, 0.7f, -0.2f}, false);
    Frames(10);
    EXPECT_EQ(once->reactions, 1);
    EXPECT_TRUE(once->isInteracted());
    EXPECT_EQ(once->interactingMaster(), player);
    // Ten reactions in ten frames means that contact is already found in the first frame after the
    // probe is created.
    EXPECT_EQ(always->reactions, 10);
}

TEST_F(Interaction, NothingReactsAfterGameOverOrThroughAParentOrInBusy) {
    ProbeInteractable* parentHeld = Probe({0, 0.7f, 0.0f}, true, true);
    Frames(3);
    EXPECT_EQ(parentHeld->reactions, 0) << "the behaviour must sit on the collider's own object";

    Game::isGameOver = true;
    ProbeInteractable* late = Probe({0, 0.7f, 0.0f});
    Frames(3);
    EXPECT_EQ(late->reactions, 0);
    EXPECT_EQ(late->interactingMaster(), nullptr) << "not even the master is stored";
    // Cleared before the Busy check, so that the zero expected there comes from the rider's state
    // and not from the game being over.
    Game::isGameOver = false;

    player->UpdateState(game::CharacterState::Busy);
    Frames(3);
    EXPECT_EQ(late->reactions, 0) << "nothing is detected in Busy";
    player->UpdateState(game::CharacterState::Normal);
    // The late probe has not moved, so this one reaction proves it was in reach during both
    // earlier checks.
    Frames(1);
    EXPECT_EQ(late->reactions, 1);
}

TEST_F(Interaction, TheCollectSphereTakesOnlyCollectables) {
    // 1.5 units away: outside the interact sphere (radius 1) but inside the collect sphere (1.5).
    ProbeInteractable* coin = Probe({1.5f, 0.7f, 0.0f}, true, false, true);
    // Mirrors the coin at the same distance, differing only in the collectable flag. With a probe
    // radius of 0.3 its nearest point is 1.2 away, still beyond the interact sphere.
    ProbeInteractable* rock = Probe({-1.5f, 0.7f, 0.0f}, true, false, false);
    Frames(2);
    EXPECT_EQ(coin->reactions, 1);
    EXPECT_EQ(rock->reactions, 0);
}

TEST_F(Interaction, SwitchParticlesChoosesTheEffectAndTheNextGroundedStepShowsIt) {
    GameObject* snow = GameObject::Find("Rider/SnowParticles");
    Press({270, 480});
    Release({270, 480});
    Frames(10);
    ASSERT_NE(player->_snowParticles.Get(), nullptr);
    EXPECT_TRUE(player->_snowParticles->activeSelf()) << "riding on the ground shows the snow";
    player->SwitchParticles(2);
    // Checked with no frame in between: the old effect must go off inside the call, while the new
    // one may wait for a later step.
    EXPECT_FALSE(player->_snowParticles->activeSelf());
    EXPECT_EQ(player->_currentParticles.Get(), player->_fireParticles.Get()) << "any non-zero value picks the fire";
    Frames(3);
    EXPECT_TRUE(player->_fireParticles->activeSelf());
    (void)snow;
}

}  // namespace
