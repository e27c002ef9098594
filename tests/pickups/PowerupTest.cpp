/*
 * Follows power-ups from pick-up to end and checks that whatever they change on the rider, level,
 * camera and HUD is put back. A test places one against the rider, overwrites its tables before
 * its first frame reads them, waits out the collect flight and looks at the effect. Later frames
 * let the time run out, or a second power-up or a hazard ends it early. Objects expected to vanish
 * are watched through a Ref, which turns false once they are destroyed.
 */
#include <gtest/gtest.h>

#include "character/CharacterHealth.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/ui/Image.h"
#include "pickups/CoinMagnet.h"
#include "pickups/Collectable.h"
#include "pickups/Hazard.h"
#include "pickups/InvinciblePowerUp.h"
#include "pickups/PickupScenario.h"
#include "pickups/PowerUpInfo.h"
#include "pickups/SpeedPowerup.h"
#include "presentation/CameraManager.h"
#include "presentation/UserInterfaceManager.h"
#include "run/LevelMover.h"

using namespace engine;
using game::CoinMagnet;
using game::Collectable;
using game::Game;
using game::Powerup;

namespace {

class PowerupScenario : public pickuptest::PickupScenario {
protected:
    void SetUp() override {
        PickupScenario::SetUp();
        StartPickups(5);
        // Asserted once here, since the speed tests dereference the result of SpeedLines() without
        // a check.
        ASSERT_NE(SpeedLines(), nullptr) << "the fixture's HUD has speed lines";
    }
    // A power-up picked up now: placed against the rider, with its duration and strength set
    // before its first frame reads them from the tables.
    template <typename T>
    T* Collect(const char* name, float seconds, float ability = -1.0f) {
        GameObject* go = Spawn(name, Beside({0, 0, 0.5f}));
        auto* p = go->GetComponent<T>();
        // All three entries are the same, so the result doesn't depend on which level is picked.
        p->powerUpTimes = {seconds, seconds, seconds};
        // The default of -1 keeps the shipped strength. Zero is a real value and does overwrite
        // it.
        if (ability >= 0.0f) p->powerUpAbilities = {ability, ability, ability};
        return p;
    }
    // The collect flight lasts half a second.
    static void Flight() { Frames(32); }
    float LevelSpeed() const { return Game::instance->levelMover->baseLevelMoveStep; }
    float Fov() const { return Game::instance->CamManager()->_normalCam->lens.fieldOfView; }
    GameObject* SpeedLines() const {
        const auto* hud = Game::instance->_userInterfaceManager.Get();
        return hud && hud->speedLines ? hud->speedLines->gameObject() : nullptr;
    }
};

TEST_F(PowerupScenario, EveryPowerUpUsesTheFirstEntryOfItsTables) {
    for (const char* name : {"Magnet", "Invincibility", "Speed"}) {
        SCOPED_TRACE(name);
        GameObject* go = Spawn(name, Away());
        auto* p = go->GetComponent<Powerup>();
        ASSERT_NE(go->GetComponent<game::PowerUpInfo>(), nullptr);
        // The first frame copies the table entries into the fields checked below. At 60 units away
        // nothing collects the power-up meanwhile.
        Frames(1);
        EXPECT_EQ(p->_powerUpTimeLevel, 0);
        EXPECT_EQ(p->_powerUpAbilityLevel, 0);
        EXPECT_FLOAT_EQ(p->_powerUpTime, p->powerUpTimes[0]);
        EXPECT_FLOAT_EQ(p->_powerUpAbility, p->powerUpAbilities[0]);
        EXPECT_GT(p->_powerUpTime, 0.0f) << "a shipped power-up lasts a while";
    }
}

TEST_F(PowerupScenario, AMagnetWidensTheCollectSphereUntilItEnds) {
    const float radius = player->collectableRadius;
    auto* magnet = Collect<CoinMagnet>("Magnet", 2.0f, 6.0f);
    Ref<GameObject> magnetObject = magnet->gameObject();
    Flight();
    EXPECT_EQ(player->CurrentPowerUp(), magnet);
    EXPECT_FLOAT_EQ(player->collectableRadius, 6.0f);
    EXPECT_FLOAT_EQ(magnet->originalRadius, radius);
    ASSERT_TRUE(magnet->_powerUpVisuals);
    EXPECT_EQ(magnet->_powerUpVisuals->transform()->parent(), player->transform()) << "the visuals ride along";
    EXPECT_NEAR(magnet->_powerUpVisuals->transform()->position().y, player->transform()->position().y + 2.0f, 0.05f);
    EXPECT_TRUE(magnetObject->activeSelf()) << "a power-up pays nothing and stays until it ends";

    const int coins = Game::CoinsCollected;
    // 4.5 units to the side lies within the widened radius of 6. The 40 frames after it leave room
    // for the coin's own half-second flight.
    GameObject* far = Spawn("Coin", Beside({4.5f, 0, 0}));
    Frames(40);
    EXPECT_EQ(Game::CoinsCollected, coins + 1) << "a coin 4.5 units away flies in";
    EXPECT_FALSE(far->activeSelf());

    // Flight and duration take 2.5 s, or 150 frames. With these 90 the test has played 162, so the
    // magnet has ended.
    Frames(90);
    EXPECT_FLOAT_EQ(player->collectableRadius, radius);
    EXPECT_EQ(player->CurrentPowerUp(), nullptr);
    EXPECT_FALSE(magnetObject) << "an ended power-up removes itself";
}

TEST_F(PowerupScenario, InALevelThatStandsStillTheEffectSitsAboveTheRiderNotBehindIt) {
    Game::instance->isLevelStatic = true;  // the rider rides forward during the collect flight
    auto* shield = Collect<game::InvinciblePowerUp>("Invincibility", 2.0f);
    Flight();
    ASSERT_TRUE(shield->_powerUpVisuals);
    // Both positions are read after the flight, during which the rider moved. Visuals placed where
    // the pick-up began would now lie more than a unit behind.
    const vec3 rider = player->transform()->position();
    const vec3 effect = shield->_powerUpVisuals->transform()->position();
    EXPECT_GT(rider.z, 1.0f) << "the rider moved forward";
    EXPECT_NEAR(effect.z, rider.z, 0.2f);
    EXPECT_NEAR(effect.y, rider.y + 2.0f, 0.05f);
}

TEST_F(PowerupScenario, ASecondMagnetEndsTheFirstAndKeepsTheRadiusRight) {
    const float radius = player->collectableRadius;
    Ref<GameObject> first = Collect<CoinMagnet>("Magnet", 10.0f, 6.0f)->gameObject();
    Flight();
    // Picked up while the first still has most of its 10 s left, so its end is caused by the
    // second one and not by its timer.
    auto* second = Collect<CoinMagnet>("Magnet", 1.0f, 8.0f);
    Flight();
    EXPECT_FALSE(first);
    EXPECT_EQ(player->CurrentPowerUp(), second);
    EXPECT_FLOAT_EQ(player->collectableRadius, 8.0f);
    // Past the second magnet's one second. Had it noted the radius before the first was ended, it
    // would put back 6 here instead of the rider's own value.
    Frames(70);
    EXPECT_FLOAT_EQ(player->collectableRadius, radius) << "the rider's own radius comes back";
}

TEST_F(PowerupScenario, InvincibilityLetsTheRiderSmashHazardsUntilItEnds) {
    auto* shield = Collect<game::InvinciblePowerUp>("Invincibility", 2.0f);
    Flight();
    EXPECT_TRUE(player->Health()->IsInvincible());
    Ref<GameObject> rock = Spawn("Rock", Beside({0, 0, 0.5f}));
    Frames(1);
    EXPECT_FALSE(rock);
    EXPECT_FALSE(Game::isGameOver);
    (void)shield;
    // 173 frames since the pick-up, about 2.9 s, against half a second of flight and 2 s of
    // shield.
    Frames(140);
    EXPECT_FALSE(player->Health()->IsInvincible());
    EXPECT_EQ(player->CurrentPowerUp(), nullptr);
    Ref<GameObject> tree = Spawn("Tree", Beside({0, 0, 0.5f}));
    Frames(1);
    EXPECT_TRUE(Game::isGameOver) << "after the power-up a tree ends the run";
}

TEST_F(PowerupScenario, ASpeedBoostRaisesTheLevelSpeedAndEverythingComesBackAtItsEnd) {
    const float speed = LevelSpeed();
    EXPECT_FALSE(SpeedLines()->activeSelf());
    Collect<game::SpeedPowerup>("Speed", 3.0f, 30.7f);
    Flight();
    EXPECT_FLOAT_EQ(LevelSpeed(), 30.0f) << "the strength truncated";
    EXPECT_TRUE(SpeedLines()->activeSelf());
    EXPECT_EQ(player->_currentParticles.Get(), player->_fireParticles.Get());
    // After 162 frames (2.7 s) the boost is still on, as it ends near 3.5 s. The field of view
    // moves gradually, hence the long wait and the tolerance. The next 60 frames pass the end, and
    // 130 more let the view return to 60.
    Frames(130);
    EXPECT_NEAR(Fov(), 70.0f, 0.5f);
    Frames(60);
    EXPECT_EQ(player->CurrentPowerUp(), nullptr);
    EXPECT_FLOAT_EQ(LevelSpeed(), speed);
    EXPECT_FALSE(SpeedLines()->activeSelf());
    EXPECT_EQ(player->_currentParticles.Get(), player->_snowParticles.Get());
    Frames(130);
    EXPECT_NEAR(Fov(), 60.0f, 0.5f);
}

TEST_F(PowerupScenario, AHazardDuringASpeedBoostEndsTheBoostBeforeTheHurt) {
    Ref<GameObject> boost = Collect<game::SpeedPowerup>("Speed", 10.0f, 30.0f)->gameObject();
    Flight();
    ASSERT_TRUE(SpeedLines()->activeSelf());
    Spawn("Tree", Beside({0, 0, 0.5f}));
    Frames(1);
    EXPECT_TRUE(Game::isGameOver);
    EXPECT_FALSE(boost);
    EXPECT_EQ(player->CurrentPowerUp(), nullptr);
    EXPECT_FALSE(SpeedLines()->activeSelf());
    EXPECT_EQ(player->_currentParticles.Get(), player->_snowParticles.Get());
    // The order matters: ending the boost restores the level speed and the hit sets it to zero.
    // The other way round, the level would move on after the run is over.
    EXPECT_FLOAT_EQ(LevelSpeed(), 0.0f) << "the hit stops the level after the boost let go of it";
    Frames(200);
    EXPECT_FLOAT_EQ(LevelSpeed(), 0.0f) << "the boost's timer does not set the level moving again";
}

TEST_F(PowerupScenario, ASecondPowerUpEndsTheFirstBeforeItTakesEffect) {
    const float radius = player->collectableRadius;
    auto* magnet = Collect<CoinMagnet>("Magnet", 10.0f, 6.0f);
    Ref<GameObject> magnetObject = magnet->gameObject();
    Flight();
    // Watched separately from the magnet, because the visuals hang on the rider and would not
    // disappear with the magnet's own object.
    Ref<GameObject> visuals = magnet->_powerUpVisuals;
    ASSERT_TRUE(visuals);
    auto* boost = Collect<game::SpeedPowerup>("Speed", 5.0f, 25.0f);
    Flight();
    EXPECT_FALSE(magnetObject);
    EXPECT_FALSE(visuals);
    EXPECT_FLOAT_EQ(player->collectableRadius, radius);
    EXPECT_EQ(player->CurrentPowerUp(), boost);
    EXPECT_FLOAT_EQ(LevelSpeed(), 25.0f);
}

TEST_F(PowerupScenario, AZeroDurationEndsInTheFrameAfterItStarts) {
    // A zero duration may end the power-up in the very frame it starts, destroying it: it is read
    // through a reference that knows when it is gone.
    Ref<game::InvinciblePowerUp> shield = Collect<game::InvinciblePowerUp>("Invincibility", 0.0f);
    Ref<GameObject> shieldObject = shield->gameObject();
    bool started = false;
    for (int frames = 0; shield && !started && frames < 60; ++frames) {
        Frames(1);
        // A shield already destroyed counts as started, and testing that first keeps the field
        // from being read through an empty reference. The limit of 60 frames is twice the length
        // of the flight.
        started = !shield || shield->_isPowerUpStarted;
    }
    ASSERT_TRUE(started);
    Frames(1);
    EXPECT_FALSE(shieldObject);
    EXPECT_EQ(player->CurrentPowerUp(), nullptr);
}

TEST_F(PowerupScenario, ALevelWithoutATableEntryIsReportedAndRunsWithNothing) {
    GameObject* go = Spawn("Speed", Away());
    auto* boost = go->GetComponent<game::SpeedPowerup>();
    // Emptied before the first frame, when the entry is looked up. The log is cleared next, so a
    // matching line can come from that lookup alone.
    boost->powerUpAbilities.clear();
    Log::ClearCapture();
    Frames(1);
    EXPECT_FLOAT_EQ(boost->_powerUpAbility, 0.0f);
    bool reported = false;
    for (const auto& line : Log::Captured())
        if (line.text.find("powerUpAbilities") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(PowerupScenario, EndingTwiceRunsTheKindsStepsOnce) {
    auto* shield = Collect<game::InvinciblePowerUp>("Invincibility", 10.0f);
    Flight();
    // Called by hand with nearly all of the 10 s left. This first end takes the shield's
    // invincibility away, and the second must find nothing left to undo.
    shield->OnPowerUpEnd();
    // A trick landing's invincibility begins; a repeated end must leave it alone.
    player->Health()->SetInvincible(2.0f);
    shield->OnPowerUpEnd();
    Frames(2);
    EXPECT_TRUE(player->Health()->IsInvincible());
}

}  // namespace
