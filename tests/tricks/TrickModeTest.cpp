// Trick mode from the ramp touch to the landing: the timeline, failed and successful landings, the
// finish button's longer probe, the landing trick, and what pause and the level's end leave behind.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/core/Layers.h"
#include "tricks/LandingTrick.h"
#include "tricks/TrickScenario.h"

using namespace engine;
using game::CharacterState;
using game::Game;
using game::TrickPhase;
using game::TrickTypes;

namespace {

// Fixture for whole tricks: a ramp or Launch() starts one, and the helpers below tap through it
// and run frames until a phase is over. Time moves in frames of 1/60 s, so Seconds(0.5) is exactly
// 30 frames and a check can be placed just before or just after a time limit.
class TrickMode : public tricktest::TrickScenario {
protected:
    // Taps the shown mashing button n times.
    void Mash(int n) {
        // The segment and its button are looked up again for each tap, since a tap may change
        // which button is current. A failed assertion marks the test as failed but returns only
        // from Mash, so the calling test still runs on.
        for (int i = 0; i < n; ++i) {
            game::TrickSegment* segment = Trick()->CurrentSegment();
            ASSERT_TRUE(segment && segment->_currentTrickButton);
            Tap(Centre(segment->_currentTrickButton.Get()));
        }
    }
    // Frames until the phase changes away from `phase` (at most `limit`).
    static int Until(TrickPhase phase, int limit = 2000) {
        // Reaching the limit is no failure by itself: the result then equals `limit`, which a
        // caller can compare. If the phase is already a different one, no frame runs and the
        // result is 0. The default of 2000 frames is about 33 s, well beyond the 10 s flights
        // launched here.
        int n = 0;
        while (Trick()->Phase() == phase && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(TrickMode, ARampTouchRunsTheWholeTrickAndPaysTheBankedScore) {
    StartLab(true);
    // The scene's first ramp, asked for the button-mashing trick.
    auto* ramp = GameObject::Find("FirstRamp")->GetComponentInChildren<game::TrickRamp>();
    ASSERT_NE(ramp, nullptr);
    // Set before the rider arrives, because the taps and the 60 points expected below hold for
    // this trick type.
    ramp->specificTrick = TrickTypes::ButtonMashing;
    // Read before the ramp is touched, as the trick sets gravity to 0 and then to -100 before the
    // landing restores it.
    const float baseGravity = GravityY();
    ASSERT_LT(Until(TrickPhase::None, 600), 600) << "the rider reaches the ramp";
    EXPECT_EQ(Trick()->Phase(), TrickPhase::Launch);
    EXPECT_TRUE(ramp->isInteracted()) << "the ramp is spent";
    EXPECT_TRUE(Player()->CheckState(CharacterState::Normal)) << "the state stays Normal through the launch";
    EXPECT_GT(Player()->Motor()->Body()->velocity().y, 5.0f) << "launched upwards";

    // The launch lasts half a second; the extra frame makes sure the switch to the trick state is
    // over when it is checked.
    Seconds(0.5);
    Frames(1);
    EXPECT_TRUE(Player()->CheckState(CharacterState::Trick));
    EXPECT_FLOAT_EQ(GravityY(), 0.0f);
    EXPECT_TRUE(TrickCamera());
    EXPECT_TRUE(Trick()->_skybox->activeSelf()) << "the backdrop is shown";
    EXPECT_FALSE(Hud()->activeSelf()) << "the segment hides the HUD";
    game::TrickSegment* segment = Trick()->CurrentSegment();
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->typeInfo()->name, "ButtonMashingTrick");
    EXPECT_TRUE(segment->_trickSegmentVisuals->activeInHierarchy());

    // A tap on the mashing button is worth 20 points, so three give 60.
    Mash(3);
    EXPECT_EQ(segment->totalScoreEarned, 60);
    Seconds(2.4);
    const int groundLayer = LayerMask::NameToLayer("Ground");
    EXPECT_EQ(Cams()->_mainCam->cullingMask & (1 << groundLayer), 0) << "the world is hidden 2 s after the switch";
    // The countdown counts real seconds: here game and real time agree.
    EXPECT_NEAR(Trick()->_currentAntiGravityTime, 2.5f, 0.05f);
    // These two waits bracket the half time of 5 s. From about 2.5 s the countdown goes to about
    // 4.9 s, where the button must still be hidden, and then to about 5.1 s, where it must be
    // shown.
    Seconds(2.4);
    EXPECT_FALSE(segment->_finishButton->gameObject()->activeSelf());
    Seconds(0.2);
    EXPECT_TRUE(segment->_finishButton->gameObject()->activeSelf()) << "the finish button from half the time on";

    Until(TrickPhase::AntiGravity);
    EXPECT_EQ(Trick()->bankedTrickScore, 60);
    EXPECT_FALSE(segment->gameObject()->activeSelf()) << "the segment is closed";
    EXPECT_TRUE(Hud()->activeSelf());
    EXPECT_FALSE(TrickCamera());
    EXPECT_NE(Cams()->_mainCam->cullingMask & (1 << groundLayer), 0);
    EXPECT_TRUE(Trick()->HasTrickFlightEnded());
    // Straight after the flight: gravity (0, −100, 0), then the probe lands.
    EXPECT_EQ(Trick()->Phase(), TrickPhase::Fall);
    EXPECT_FLOAT_EQ(GravityY(), -100.0f);
    // Taken after the flight and before the landing. The check below asks for at least 60 more, so
    // score from another source in these frames does no harm.
    const float scoreBefore = Game::Score;
    Until(TrickPhase::Fall, 120);
    EXPECT_EQ(Trick()->landingsSucceeded, 1);
    EXPECT_EQ(Trick()->totalPaid, 60);
    EXPECT_GE(Game::Score - scoreBefore, 60.0f);
    EXPECT_FLOAT_EQ(GravityY(), baseGravity);
    EXPECT_TRUE(SfxIs("Celebration"));
    EXPECT_TRUE(Player()->Health()->IsInvincible()) << "2 s of invincibility after the landing";
    EXPECT_FLOAT_EQ(Player()->Health()->invincibilityTime, 2.0f);
}

TEST_F(TrickMode, GroundContactIsAFailedLandingOnlyFromTwoSecondsOn) {
    StartLab();
    Player()->Health()->_currentHitsRemaining = 3;  // a trip the rider survives
    // No launch: the rider hangs on the snow.
    Launch(TrickTypes::ButtonMashing, 10.0f, 0.0f);
    Seconds(0.5);
    Frames(1);
    ASSERT_TRUE(Player()->CheckState(CharacterState::Trick));
    // Held on the snow (without gravity it would drift off it).
    Player()->Motor()->ResetGravity();
    // Two taps earn a score first, so that the banked 0 further down shows a loss and not a trick
    // without points.
    Mash(2);
    // More than 2.1 s have passed since the launch, yet no landing has failed: the 2 s count from
    // the switch to the trick state, half a second later. The next 0.5 s carry the contact past
    // that limit.
    Seconds(1.6);
    EXPECT_TRUE(Player()->Motor()->IsGrounded());
    EXPECT_EQ(Trick()->landingsFailed, 0) << "earlier than 2 s: nothing";
    const std::size_t shakes = Shakes();
    // Emptied so that a clip found after the wait must have been set by the failed landing.
    Audio()->_landSource->clip.reset();
    Seconds(0.5);
    EXPECT_EQ(Trick()->landingsFailed, 1);
    EXPECT_EQ(Trick()->bankedTrickScore, 0) << "the score is lost";
    EXPECT_TRUE(Audio()->_landSource->clip) << "the landing sound";
    EXPECT_GT(Shakes(), shakes);
    EXPECT_EQ(Player()->Health()->_currentHitsRemaining, 2) << "a hurt";
    EXPECT_TRUE(Player()->CheckState(CharacterState::Normal));
    EXPECT_FALSE(TrickCamera());
    // The flight's countdown still ends; nothing more is paid and gravity stays normal.
    Seconds(8.0);
    EXPECT_TRUE(Trick()->HasTrickFlightEnded());
    EXPECT_EQ(Trick()->landingsSucceeded, 0);
    EXPECT_EQ(Trick()->totalPaid, 0);
    EXPECT_FLOAT_EQ(GravityY(), Player()->Motor()->_baseGravity);
    EXPECT_FALSE(Game::isGameOver);
}

// Ending the flight early lengthens the distance at which the ground counts as reached, by an
// amount that depends on the time left, because the rider still hangs high when the player
// finishes.
TEST_F(TrickMode, FinishingEarlyStretchesTheProbeInProportion) {
    struct Case {
        float at;
        float probe;
    };
    // Both cases fly for 10 s. Finishing at 2.5 s leaves 7.5 s and a probe of 7, finishing at 5 s
    // leaves 5 s and a probe of 6: 0.4 units for each second left.
    for (const Case c : {Case{2.5f, 7.0f}, Case{5.0f, 6.0f}}) {
        SCOPED_TRACE(c.at);
        StartLab();
        Launch(TrickTypes::Rhythm);
        Seconds(0.5);
        while (Trick()->_currentAntiGravityTime + 0.5f / 60.0f < c.at) Frames(1);
        Trick()->OnAntiGravityEnded(true);
        // The loop above stops within half a frame of the wanted time, about 0.008 s, which shifts
        // the probe by only some 0.003 units, far inside the tolerance.
        EXPECT_NEAR(Trick()->_distToGround, c.probe, 0.05f);
        Seconds(3.0);
        EXPECT_FLOAT_EQ(Trick()->_distToGround, Trick()->_baseDistanceToGround) << "the landing sets it back";
        // The fixture is rebuilt by hand so the next case starts from a fresh game. The order
        // matters: ending on SetUp leaves a live fixture for the code after the loop and for the
        // framework's own final TearDown.
        TearDown();
        SetUp();
    }
    StartLab();
    // The button itself: shown at half time, tapped, the rider lands at once from its hanging height.
    Launch(TrickTypes::OrderedButtons);
    // Half a second of launch plus 5.1 s of flight, just past the half time at which the button
    // appears.
    Seconds(5.6);
    game::TrickSegment* segment = Trick()->CurrentSegment();
    ASSERT_TRUE(segment->_finishButton->gameObject()->activeInHierarchy());
    const float height = Player()->transform()->position().y;
    // Without this the landing below would prove little, since a rider within the plain distance
    // could land without the longer probe.
    EXPECT_GT(height, Trick()->_baseDistanceToGround) << "out of the plain probe's reach";
    const int landed = Trick()->landingsSucceeded;
    Tap(Centre(segment->_finishButton->gameObject()));
    Frames(1);
    EXPECT_EQ(Trick()->landingsSucceeded, landed + 1);
}

TEST_F(TrickMode, TwoRampsInOneLevelBothPay) {
    StartLab(true);
    for (const char* name : {"FirstRamp", "SecondRamp"})
        GameObject::Find(name)->GetComponentInChildren<game::TrickRamp>()->specificTrick = TrickTypes::ButtonMashing;
    // Each round starts in phase None, as the previous landing has ended the trick, and waits up
    // to 4000 frames for the rider to reach the next ramp.
    for (int trick = 1; trick <= 2; ++trick) {
        SCOPED_TRACE(trick);
        ASSERT_LT(Until(TrickPhase::None, 4000), 4000);
        Seconds(0.5);
        Frames(1);
        // One tap in the first round and two in the second give different scores, 20 and 40. A
        // bank carried over from the first trick would make the second pay 60 and the total 80
        // instead of 60.
        Mash(trick);
        Until(TrickPhase::AntiGravity);
        Until(TrickPhase::Fall, 120);
        EXPECT_EQ(Trick()->landingsSucceeded, trick);
        EXPECT_FLOAT_EQ(GravityY(), Player()->Motor()->_baseGravity);
    }
    EXPECT_EQ(Trick()->totalPaid, 20 + 40);
}

TEST_F(TrickMode, ALandingTrickOfThreeTapsPaysTheBankedScore) {
    StartLab();
    // A landing time above 0, here 4 s, makes the flight end in the Landing phase instead of Fall.
    Launch(TrickTypes::ButtonMashing, 2.0f, 10.0f, 4.0f);
    Seconds(0.5);
    Frames(1);
    Mash(3);
    Until(TrickPhase::AntiGravity);
    ASSERT_EQ(Trick()->Phase(), TrickPhase::Landing);
    EXPECT_EQ(Trick()->bankedTrickScore, 60);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.1f) << "slow motion";
    EXPECT_FLOAT_EQ(GravityY(), -1.0f);
    EXPECT_TRUE(TrickCamera());
    // In the Landing phase the current segment is the landing trick itself, no longer the mashing
    // segment.
    auto* landing = dynamic_cast<game::LandingTrick*>(Trick()->CurrentSegment());
    ASSERT_NE(landing, nullptr);
    EXPECT_FALSE(Hud()->activeSelf());
    GameObject* previous = nullptr;
    for (int tap = 1; tap <= 3; ++tap) {
        SCOPED_TRACE(tap);
        GameObject* button = landing->_currentTrickButton.Get();
        ASSERT_TRUE(button && button->activeInHierarchy());
        EXPECT_NE(button, previous) << "a different button after each tap";
        previous = button;
        Frames(3);
        Tap(Centre(button));
        // The third tap completes the trick, so the running count is compared only after the first
        // two.
        if (tap < 3) {
            EXPECT_EQ(landing->_buttonsPressed, tap);
        }
    }
    EXPECT_EQ(Trick()->landingsSucceeded, 1);
    EXPECT_EQ(Trick()->totalPaid, 60);
    EXPECT_EQ(landing->_totalScoreEarnedText->text, "060");
    EXPECT_TRUE(landing->_scoreHolder->activeInHierarchy());
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    Tap(Centre(landing->_trickButtons[0]->gameObject()));
    EXPECT_EQ(Trick()->landingsSucceeded, 1) << "taps while the score shows land nothing more";
    // The score stays up for a while before the segment closes; the count is then back at 0, ready
    // for the next landing trick.
    Seconds(2.1);
    EXPECT_FALSE(landing->gameObject()->activeSelf());
    EXPECT_EQ(landing->_buttonsPressed, 0);
    EXPECT_FLOAT_EQ(GravityY(), Player()->Motor()->_baseGravity);
}

TEST_F(TrickMode, ALandingTrickNotCompletedEndsInAFailedLanding) {
    StartLab();
    Player()->Health()->_currentHitsRemaining = 3;
    Launch(TrickTypes::Rhythm, 1.0f, 10.0f, 2.0f);
    // The launch has to be waited out first: called while the phase is still Launch,
    // Until(AntiGravity) would return at once.
    Until(TrickPhase::Launch);
    Until(TrickPhase::AntiGravity);
    ASSERT_EQ(Trick()->Phase(), TrickPhase::Landing);
    // Kept now, so that the same segment can still be examined after the failed landing has closed
    // it.
    game::TrickSegment* landing = Trick()->CurrentSegment();
    // Two real seconds of slow motion, then the fall at normal gravity.
    Seconds(2.1);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(GravityY(), Player()->Motor()->_baseGravity);
    // No button was tapped, so the rider simply drops, and touching the ground counts as a failed
    // landing that pays nothing.
    Seconds(2.0);
    EXPECT_EQ(Trick()->landingsFailed, 1);
    EXPECT_EQ(Trick()->totalPaid, 0);
    EXPECT_FALSE(landing->gameObject()->activeSelf()) << "the failed landing closes the landing trick";
    EXPECT_TRUE(Hud()->activeSelf());
    EXPECT_FALSE(TrickCamera());
}

TEST_F(TrickMode, APauseHoldsEveryPhaseWhereItIsAndLetsItGoOnAfter) {
    struct Case {
        const char* name;
        float landingTime;
        double pauseAfter;  // seconds after the launch
        TrickPhase phase;
    };
    // The launch takes 0.5 s and the flight 4 s, so the flight ends at 4.5 s. A pause at 0.2 s
    // falls in the launch, one at 2 s in the flight, one at 4.55 s three frames into the fall, and
    // one at 5 s in the 3 s landing phase.
    const Case cases[] = {{"launch", 0.0f, 0.2, TrickPhase::Launch},
                          {"anti-gravity", 0.0f, 2.0, TrickPhase::AntiGravity},
                          {"fall", 0.0f, 4.55, TrickPhase::Fall},
                          {"landing", 3.0f, 5.0, TrickPhase::Landing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLab();
        Player()->Health()->_currentHitsRemaining = 3;
        Launch(TrickTypes::OrderedButtons, 4.0f, 10.0f, c.landingTime);
        Seconds(c.pauseAfter);
        ASSERT_EQ(Trick()->Phase(), c.phase);
        // Slow motion makes this 0.1 in the landing phase, so resuming must bring back the saved
        // value and not simply 1.
        const float scale = Time::timeScale;
        Back();
        ASSERT_TRUE(Game::instance->isPaused());
        const float gravity = GravityY(), countdown = Trick()->_currentAntiGravityTime;
        const vec3 at = Player()->transform()->position();
        Seconds(3.0);
        EXPECT_FLOAT_EQ(Time::timeScale, 0.0f);
        EXPECT_EQ(Trick()->Phase(), c.phase) << "nothing moves on while paused";
        EXPECT_FLOAT_EQ(Trick()->_currentAntiGravityTime, countdown);
        EXPECT_FLOAT_EQ(GravityY(), gravity);
        EXPECT_LT(math::Length(Player()->transform()->position() - at), 1e-3f);
        EXPECT_TRUE(Hud()->activeSelf()) << "the pause panel can be seen";
        EXPECT_TRUE(Game::instance->_userInterfaceManager->_pauseScreen->activeInHierarchy());
        Back();
        Frames(2);
        EXPECT_FALSE(Game::instance->isPaused());
        EXPECT_FLOAT_EQ(Time::timeScale, scale) << "the phase's own time scale is back";
        // In the launch case the state is still Normal and no segment covers the HUD, so there is
        // nothing to check.
        if (Player()->CheckState(CharacterState::Trick) && Trick()->Phase() != TrickPhase::Landing) {
            EXPECT_FALSE(Hud()->activeSelf()) << "the segment hides the HUD again";
        }
        // The trick goes on to its end and resolves.
        Seconds(12.0);
        EXPECT_EQ(Trick()->Phase(), TrickPhase::None);
        // Either outcome will do, but the trick must resolve exactly once: a pause may neither
        // lose the landing nor count it twice.
        EXPECT_EQ(Trick()->landingsSucceeded + Trick()->landingsFailed, 1);
        EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
        EXPECT_FLOAT_EQ(GravityY(), Player()->Motor()->_baseGravity);
        TearDown();
        SetUp();
    }
}

TEST_F(TrickMode, TheLevelEndingInTrickModeLeavesNothingOfIt) {
    for (bool landing : {false, true}) {
        SCOPED_TRACE(landing ? "landing phase" : "flight");
        StartLab();
        // The landing case flies for 1 s and then has a 3 s landing phase, which runs from 1.5 s
        // after the launch, so 2 s falls inside it. The flight case is looked at after 1 s of its
        // 10 s flight.
        Launch(TrickTypes::ButtonMashing, landing ? 1.0f : 10.0f, 10.0f, landing ? 3.0f : 0.0f);
        Seconds(landing ? 2.0 : 1.0);
        ASSERT_EQ(Trick()->Phase(), landing ? TrickPhase::Landing : TrickPhase::AntiGravity);
        // Taken before the level ends, to check that this very segment gets closed.
        game::TrickSegment* segment = Trick()->CurrentSegment();
        Game::isGameOver = true;
        Frames(2);
        EXPECT_FALSE(segment->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
        EXPECT_FLOAT_EQ(GravityY(), Player()->Motor()->_baseGravity);
        EXPECT_TRUE(Player()->CheckState(CharacterState::Normal));
        EXPECT_FALSE(TrickCamera());
        EXPECT_TRUE(Hud()->activeSelf());
        EXPECT_TRUE(Game::instance->_userInterfaceManager->_gameOverScreen->activeInHierarchy());
        TearDown();
        SetUp();
    }
}

TEST_F(TrickMode, RampsThatCannotLaunchAreUsedUpAllTheSame) {
    StartLab();
    // While tricking, a second ramp launches nothing.
    Launch(TrickTypes::Rhythm);
    Seconds(1.0);
    game::TrickRamp* second = Ramp(TrickTypes::OrderedButtons);
    // Called by hand, since ramps made by Ramp() are disabled and never ridden to.
    second->OnInteract(Player());
    EXPECT_TRUE(second->isInteracted());
    Frames(1);
    EXPECT_EQ(Trick()->tricksStarted, 1);
    EXPECT_EQ(Trick()->CurrentSegment()->typeInfo()->name, "RhythmButtons");
    // The first trick is played out to its landing, so the plain ramp is touched outside trick
    // mode. This landing is the first of the two counted at the end.
    Until(TrickPhase::AntiGravity);
    Until(TrickPhase::Fall, 120);
    // A ramp without a trick is spent and hides the arrow.
    game::TrickRamp* plain = Ramp(TrickTypes::Random);
    plain->_hasTrick = false;
    // Switched on first, otherwise finding it off afterwards would prove nothing.
    Game::instance->_userInterfaceManager->_buttonPrompt->SetActive(true);
    plain->OnInteract(Player());
    Seconds(1.0);
    EXPECT_TRUE(plain->isInteracted());
    EXPECT_EQ(Trick()->tricksStarted, 1);
    EXPECT_FALSE(Game::instance->_userInterfaceManager->_buttonPrompt->activeSelf());
    // A ramp of no anti-gravity time: the flight ends at once, nothing banked.
    Launch(TrickTypes::ButtonMashing, 0.0f);
    Seconds(0.5);
    Frames(2);
    // The landing may or may not have happened by now, so both phases are accepted.
    EXPECT_TRUE(Trick()->Phase() == TrickPhase::Fall || Trick()->Phase() == TrickPhase::None);
    EXPECT_EQ(Trick()->bankedTrickScore, 0);
    Seconds(2.5);
    EXPECT_EQ(Trick()->landingsSucceeded, 2) << "landed once the arming delay is over";
    EXPECT_FLOAT_EQ(GravityY(), Player()->Motor()->_baseGravity);
}

}  // namespace
