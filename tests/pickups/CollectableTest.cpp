/*
 * Plays a coin through its life: touched by the rider, flying in while it shrinks, paid out and
 * switched off, then re-armed by Reset. The tests place a pickup beside the rider, run a number of
 * frames and compare the static totals in Game with values taken beforehand, since those totals
 * are not tied to one coin. Flight time, start place and target are held by the coin itself. The
 * scale left after the flight matters to the segment, which uses it to tell a paid coin from an
 * untouched one. The last test joins a real segment, a coin and a running magnet to check that
 * hand-over.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "level/LevelSegment.h"
#include "pickups/Collectable.h"
#include "pickups/PickupScenario.h"
#include "pickups/Powerup.h"
#include "presentation/AudioManager.h"

using namespace engine;
using game::Collectable;
using game::AudioManager;
using game::Game;

namespace {

class CollectableScenario : public pickuptest::PickupScenario {};

TEST_F(CollectableScenario, ACoinFliesToTheRiderShrinksAndPaysOneCoinAndTenPointsOnce) {
    const int coins = Game::CoinsCollected;
    const float score = Game::Score;
    // Inside both detection spheres: the second call of the frame finds it interacted.
    GameObject* coinObject = Spawn("Coin", Beside({0, 0, 0.8f}));
    auto* coin = coinObject->GetComponent<Collectable>();
    ASSERT_NE(coin, nullptr);
    Frames(1);
    EXPECT_TRUE(coin->isInteracted());
    EXPECT_EQ(CountLive("CoinBurst"), 1) << "one pick-up effect, however many spheres touched it";
    EXPECT_FLOAT_EQ(coinObject->transform()->localScale().x, 1.0f) << "the first frame of the flight has f = 0";

    // Ten frames are about 0.17 s of a 0.5 s flight, so the coin must be visibly smaller but not
    // yet near its end.
    Frames(10);
    const float midScale = coinObject->transform()->localScale().x;
    EXPECT_LT(midScale, 0.9f);
    EXPECT_GT(midScale, 0.4f);
    EXPECT_EQ(Game::CoinsCollected, coins) << "nothing is paid during the flight";

    // Brings the total to 36 frames, or 0.6 s, which is past the 0.5 s flight and leaves time for
    // a second payout to show up if there were one.
    Frames(25);
    EXPECT_EQ(Game::CoinsCollected, coins + 1);
    EXPECT_FLOAT_EQ(Game::Score, score + 10.0f);
    EXPECT_FALSE(coinObject->activeSelf());
    EXPECT_LT(coinObject->transform()->localScale().x, 0.9f) << "a paid coin is small: its segment re-arms it";
    EXPECT_EQ(CountLive("CoinBurst"), 0) << "the pick-up effect goes at payout";
    ASSERT_NE(AudioManager::instance.Get(), nullptr);
    EXPECT_NE(AudioManager::instance->_coinSource->clip, nullptr) << "the coin sound played";
}

TEST_F(CollectableScenario, TheFlightTargetIsFixedWhenItStarts) {
    GameObject* coinObject = Spawn("Coin", Beside({0, 0, 1.2f}));
    Frames(1);
    auto* coin = coinObject->GetComponent<Collectable>();
    // Copied before the rider moves, so the later check compares with the place fixed at the first
    // touch.
    const vec3 target = coin->_playerPosition;
    EXPECT_EQ(target, player->transform()->position() + player->coinCollectOffsetPos);
    // The rider moves away; the coin keeps flying to where the rider was.
    player->transform()->SetPosition(player->transform()->position() + vec3(4, 0, 0));
    // 29 frames in all are about 0.48 s, just short of the payout, so the coin is still flying but
    // close to its target. Had it followed the rider, it would be some four units away.
    Frames(28);
    EXPECT_LT(math::Distance(coinObject->transform()->position(), target), 0.3f);
}

TEST_F(CollectableScenario, ResetRearmsAPaidCoinWhereItWasCreated) {
    // As the pool makes a segment: inactive, its coins placed, then handed out.
    GameObject* segment = GameObject::Create("Segment");
    segment->transform()->SetPosition(Away());
    segment->SetActive(false);
    GameObject* coinObject = Instantiate(Assets::Load<Template>("templates/pickups/Coin")->root(), segment->transform());
    // The place has to be set before the segment is switched on, because the coin records
    // _startPosition when it wakes.
    coinObject->transform()->SetLocalPosition({1, 0, 2});
    segment->SetActive(true);
    auto* coin = coinObject->GetComponent<Collectable>();
    ASSERT_EQ(coin->_startPosition, vec3(1, 0, 2)) << "its local place when it was created";

    coinObject->transform()->SetPosition(Beside({0, 0, 1.0f}));
    // Shorter than the usual 0.5 s, so the check after Reset can tell a restored flight time from
    // one that was never touched.
    coin->_timeToCollect = 0.2f;
    Frames(30);
    ASSERT_FALSE(coinObject->activeSelf());
    const int coins = Game::CoinsCollected;

    // The level's segments re-arm their coins by this reflected name.
    ASSERT_TRUE(CallMethod(coin, "Reset"));
    // Reset undoes the whole payout: active again, not interacted, and back at its local place
    // although the coin was moved and flew to the rider. The scale becomes 0.5, not the 1 a newly
    // spawned coin shows.
    EXPECT_TRUE(coinObject->activeSelf());
    EXPECT_FALSE(coin->isInteracted());
    EXPECT_EQ(coinObject->transform()->localPosition(), vec3(1, 0, 2));
    EXPECT_EQ(coinObject->transform()->localScale(), vec3(0.5f));
    EXPECT_FLOAT_EQ(coin->_timeToCollect, 0.5f) << "the flight time comes back from its copy";

    // Collected again on the next life of its segment.
    coinObject->transform()->SetPosition(Beside({0, 0, 1.0f}));
    // 40 frames are about 0.67 s, enough for the restored 0.5 s flight. One more coin proves that
    // the re-armed pickup can really be collected.
    Frames(40);
    EXPECT_EQ(Game::CoinsCollected, coins + 1);
}

TEST_F(CollectableScenario, ResetBeforeTheCoinWasEverActiveKeepsItsPlace) {
    // A pooled segment is made inactive; the level may re-arm its coins before they ever woke.
    GameObject* segment = GameObject::Create("Segment");
    segment->transform()->SetPosition(Away());
    segment->SetActive(false);
    GameObject* coinObject = Instantiate(Assets::Load<Template>("templates/pickups/Coin")->root(), segment->transform());
    coinObject->transform()->SetLocalPosition({-2, 0, 3});
    auto* coin = coinObject->GetComponent<Collectable>();
    // The coin has not woken, so it has no recorded start place yet. Reset must leave the position
    // alone, or the coin would jump away from (-2, 0, 3).
    coin->Reset();
    EXPECT_EQ(coinObject->transform()->localPosition(), vec3(-2, 0, 3));
    segment->SetActive(true);
    Frames(1);
    // Waking after the early Reset still records the right place, so later resets have a valid one
    // to return to.
    EXPECT_EQ(coin->_startPosition, vec3(-2, 0, 3));
    EXPECT_FALSE(coin->isInteracted());
}

TEST_F(CollectableScenario, AFlightEndingWithinOneLongFrameKeepsFullScale) {
    GameObject* coinObject = Spawn("Coin", Beside({0, 0, 1.0f}));
    auto* coin = coinObject->GetComponent<Collectable>();
    // Less than one frame of 1/60 s, about 0.017 s. The first flight frame has f = 0 and the next
    // is already past the end, so no step in between shrinks the coin.
    coin->_timeToCollect = 0.01f;
    const int coins = Game::CoinsCollected;
    Frames(3);
    EXPECT_EQ(Game::CoinsCollected, coins + 1);
    EXPECT_FLOAT_EQ(coinObject->transform()->localScale().x, 1.0f) << "so its segment does not re-arm it";
}

TEST_F(CollectableScenario, NothingIsCollectedAfterTheRunIsOver) {
    Game::isGameOver = true;
    GameObject* coinObject = Spawn("Coin", Beside({0, 0, 1.0f}));
    // Longer than a full flight, so a coin that had been touched would be paid and switched off by
    // now.
    Frames(40);
    EXPECT_FALSE(coinObject->GetComponent<Collectable>()->isInteracted());
    EXPECT_TRUE(coinObject->activeSelf());
    Game::isGameOver = false;
}

}  // namespace

namespace {

// A segment handed out again re-arms its paid coins; a power-up that has started is part of the
// running effect and stays as it is.
TEST_F(CollectableScenario, ASegmentHandedOutAgainRearmsItsCoinsButNotARunningPowerUp) {
    GameObject* segmentObject = GameObject::Create("Segment");
    segmentObject->SetActive(false);
    segmentObject->transform()->SetPosition(Beside({0, 0, 0.8f}));
    // Segment and pickups are put together while inactive. The segment fills its collectables when
    // it is switched on, so children added later could be missing from the list.
    auto* segment = segmentObject->AddComponent<game::LevelSegment>();
    GameObject* group = GameObject::Create("Collectables", segmentObject->transform());
    GameObject* coinObject = Instantiate(Assets::Load<Template>("templates/pickups/Coin")->root(), group->transform());
    coinObject->transform()->SetLocalPosition({0, 0, 0});
    GameObject* magnetObject = Instantiate(Assets::Load<Template>("templates/pickups/Magnet")->root(), group->transform());
    magnetObject->transform()->SetLocalPosition({1.8f, 0, 0});
    // Thirty seconds at every level outlast the 40 frames, about 0.67 s, so the magnet is still
    // running when the segment is handed out again.
    magnetObject->GetComponent<game::Powerup>()->powerUpTimes = {30, 30, 30};
    segmentObject->SetActive(true);
    ASSERT_EQ(segment->collectables.size(), 2u);

    const int coins = Game::CoinsCollected;
    Frames(40);
    ASSERT_EQ(Game::CoinsCollected, coins + 1);
    auto* magnet = magnetObject->GetComponent<game::Powerup>();
    ASSERT_TRUE(magnet->_isPowerUpStarted);
    // The magnet's scale is compared with itself before and after the hand-over, so the test does
    // not depend on what size a started power-up has.
    const vec3 magnetScale = magnetObject->transform()->localScale();

    // Culled behind the rider, then handed out again by the pool, somewhere else.
    segmentObject->SetActive(false);
    segmentObject->transform()->SetPosition(Away());
    segmentObject->SetActive(true);
    // Does by hand what the pool does on a spawn: place the segment, switch it on, then make the
    // spawn call that re-arms the coins.
    segment->OnObjectSpawn();
    auto* coin = coinObject->GetComponent<Collectable>();
    EXPECT_TRUE(coinObject->activeSelf());
    EXPECT_FALSE(coin->isInteracted());
    EXPECT_EQ(coinObject->transform()->localScale(), vec3(0.5f));
    // The place is local to the group, so the coin returns to its spot within the segment even
    // though the segment now stands elsewhere.
    EXPECT_EQ(coinObject->transform()->localPosition(), vec3(0, 0, 0));
    EXPECT_TRUE(magnet->isInteracted());
    EXPECT_EQ(magnetObject->transform()->localScale(), magnetScale);
    // A reset magnet would no longer be interacted, and the rider could be left with an effect
    // whose pickup had started over.
    EXPECT_EQ(player->CurrentPowerUp(), magnet);
}

}  // namespace
