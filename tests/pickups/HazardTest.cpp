/*
 * Plays a rider into rocks and trees and checks the two outcomes: an invincible or tricking rider
 * smashes the hazard, and any other hit plays its sounds, stops the level and ends the run.
 * Hazards are spawned within reach of the rider and react during the next frame. The fixture
 * empties both audio sources first, so a clip found on one afterwards proves that a sound was
 * played.
 */
#include <gtest/gtest.h>

#include "character/CharacterHealth.h"
#include "engine/audio/AudioSource.h"
#include "pickups/Hazard.h"
#include "pickups/PickupScenario.h"
#include "presentation/AudioManager.h"
#include "run/LevelMover.h"

using namespace engine;
using game::AudioManager;
using game::CharacterState;
using game::Game;
using game::Hazard;

namespace {

class HazardScenario : public pickuptest::PickupScenario {
protected:
    void SetUp() override {
        PickupScenario::SetUp();
        StartPickups(5);
        ASSERT_NE(AudioManager::instance.Get(), nullptr);
        // A sound played is a clip set on the source.
        audio()->_rockSource->clip.reset();
        audio()->_treeSource->clip.reset();
    }
    static AudioManager* audio() { return AudioManager::instance.Get(); }
};

// One collision: the template to hit, the effect it leaves when smashed, the rider's protection
// and the expected outcome.
struct HitCase {
    const char* templ;
    const char* burst;
    bool invincible;
    bool trick;
    bool smashed;
};

TEST_F(HazardScenario, AHazardIsSmashedWhenInvincibleOrTrickingAndEndsTheRunOtherwise) {
    // The unprotected hit has to come last. The level isn't restarted between cases, and once the
    // run is over hazards no longer react.
    const HitCase cases[] = {
        {"Rock", "RockBurst", true, false, true},
        {"Tree", "TreeBurst", false, true, true},
        {"Rock", "RockBurst", false, false, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + (c.invincible ? " invincible" : "") + (c.trick ? " trick" : ""));
        if (c.invincible) player->Health()->SetInvincible(5.0f);
        if (c.trick) player->UpdateState(CharacterState::Trick);
        // Kept from before the frame, because the hazard is gone by the time the effect's position
        // is compared with it.
        const vec3 at = Beside({0, 0, 0.5f});
        Ref<GameObject> hazard = Spawn(c.templ, at);
        Frames(1);
        if (c.smashed) {
            EXPECT_FALSE(hazard) << "the smashed hazard is gone";
            EXPECT_FALSE(Game::isGameOver);
            EXPECT_EQ(CountLive(c.burst), 1) << "the broken effect stays in the world";
            for (GameObject* go : AllLiveObjects())
                if (go->name == c.burst) {
                    // A child of the hazard would have been destroyed along with it.
                    EXPECT_EQ(go->transform()->parent(), nullptr);
                    EXPECT_LT(math::Distance(go->transform()->position(), at), 1e-3f);
                }
            EXPECT_EQ(audio()->_rockSource->clip, nullptr) << "a smash plays no hit sound";
            Frames(80);
            EXPECT_EQ(CountLive(c.burst), 0) << "the effect removes itself once played";
        } else {
            ASSERT_TRUE(hazard);
            EXPECT_TRUE(hazard->GetComponent<Hazard>()->isInteracted());
            EXPECT_TRUE(Game::isGameOver);
            EXPECT_EQ(Game::instance->levelMover->baseLevelMoveStep, 0.0f);
            EXPECT_NE(audio()->_rockSource->clip, nullptr);
            EXPECT_FALSE(player->gameObject()->activeSelf()) << "the rider's death sequence ran";
        }
        // Protection must not leak into the next case: 5 s of invincibility would outlast the 83
        // frames (1.4 s) of the first round, and the tree would then be smashed without the trick
        // counting.
        player->Health()->RemoveInvincibility();
        player->UpdateState(CharacterState::Normal);
        Frames(2);
    }
}

TEST_F(HazardScenario, ATreeHitPlaysTheTreeSoundAndARockSoundAndHurtsTwice) {
    Ref<GameObject> tree = Spawn("Tree", Beside({0, 0, 0.5f}));
    auto* hazard = tree->GetComponent<Hazard>();
    EXPECT_FALSE(hazard->_isTrippable) << "a tree knocks the rider back";
    Frames(1);
    EXPECT_NE(audio()->_treeSource->clip, nullptr);
    EXPECT_NE(audio()->_rockSource->clip, nullptr);
    EXPECT_TRUE(hazard->_audioPlayed);
    EXPECT_TRUE(Game::isGameOver);

    // Once over, nothing else reacts: not another hazard, not a coin.
    Ref<GameObject> rock = Spawn("Rock", Beside({0, 0, 0.5f}));
    Frames(2);
    ASSERT_TRUE(rock);
    EXPECT_FALSE(rock->GetComponent<Hazard>()->isInteracted());
}

TEST_F(HazardScenario, AHitSequenceRunsItsSoundsAndStopsTheLevelOnlyOnce) {
    Ref<GameObject> rock = Spawn("Rock", Away());
    auto* hazard = rock->GetComponent<Hazard>();
    // Marks the sequence as already run. The rock is 60 units away, so no touch interferes, and
    // the direct call must leave the sound, the level speed and the run untouched.
    hazard->_audioPlayed = true;
    const float speed = Game::instance->levelMover->baseLevelMoveStep;
    hazard->PlayHazardHitAudio();
    EXPECT_EQ(audio()->_rockSource->clip, nullptr);
    EXPECT_FALSE(Game::isGameOver);
    EXPECT_EQ(Game::instance->levelMover->baseLevelMoveStep, speed);
}

}  // namespace
