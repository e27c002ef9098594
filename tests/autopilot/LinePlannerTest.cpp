// The planner's choices in small situations made by hand: what it steers round, what it seeks,
// when it jumps, what it does when told to crash.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "autopilot/LinePlanner.h"

using namespace autopilot;

namespace {

SlopeSnapshot Slope(std::vector<Thing> things, float x = 0.0f) {
    SlopeSnapshot s;
    s.hasRider = true;
    s.rider = {x, 0.4f, 0.0f};
    s.grounded = true;
    s.trackLeft = -6.5f;
    s.trackRight = 6.5f;
    s.closingSpeed = 10.0f;
    s.things = std::move(things);
    return s;
}

Thing Box(ThingKind kind, float x, float z, float halfWidth = 0.8f, float top = 1.1f) {
    Thing t;
    t.kind = kind;
    t.xMin = x - halfWidth;
    t.xMax = x + halfWidth;
    t.zNear = z - 0.6f;
    t.zFar = z + 0.6f;
    t.top = top;
    t.closing = 10.0f;
    return t;
}

// As the shipped rider at the starting speed: 7 units a second sideways, 0.7 of the slope's speed.
RiderAbility Learnt() { return {7.0f, 0.7f, 10.0f}; }

TEST(LinePlanner, SteersClearOfHazardsAndTowardsCoins) {
    struct Case {
        const char* what;
        std::vector<Thing> things;
        float minGap;     // the chosen line's distance from x = 0 at least …
        float towardsX;   // … or, when not NaN, the line passes within reach of this
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a rock straight ahead", {Box(ThingKind::Hazard, 0, 20)}, 2.0f, none},
        {"a wall with a gap on the right", {Box(ThingKind::Hazard, -4, 18, 2.5f), Box(ThingKind::Hazard, 0.5f, 18, 1.5f)}, 0.0f, 4.5f},
        {"coins on the left", {Box(ThingKind::Coin, -3, 15, 0.5f), Box(ThingKind::Coin, -3, 18, 0.5f)}, 0.0f, -3.0f},
        {"a coin behind a rock", {Box(ThingKind::Hazard, 3, 12), Box(ThingKind::Coin, 3, 14, 0.5f)}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        LinePlanner planner;
        Plan plan;
        for (int frame = 0; frame < 5; ++frame) plan = planner.Decide(Slope(c.things), Learnt(), 0.5f, false);
        EXPECT_FALSE(plan.blocked) << c.what;
        EXPECT_FALSE(plan.jump) << c.what;
        if (std::isnan(c.towardsX)) {
            EXPECT_GE(std::abs(plan.targetX), c.minGap) << c.what;
        } else {
            EXPECT_NEAR(plan.targetX, c.towardsX, 1.45f) << c.what;
        }
        if (std::abs(plan.targetX) > 0.5f) {
            EXPECT_GT(plan.steer * plan.targetX, 0.0f) << c.what << ": steers towards the line";
        }
    }
}

TEST(LinePlanner, JumpsAWallNoLineAvoidsOnceAtTheBestMoment) {
    LinePlanner planner;
    int jumps = 0;
    float jumpedAt = 0;
    for (float z = 30.0f; z > 0.0f; z -= 10.0f / 60.0f) {
        const Plan plan = planner.Decide(Slope({Box(ThingKind::Hazard, 0, z, 7.0f)}), Learnt(), 0.5f, false);
        EXPECT_TRUE(plan.blocked);
        if (plan.jump && jumps++ == 0) jumpedAt = z;
        if (plan.jump) break;  // the rider leaves the ground: the next frames are in the air
    }
    EXPECT_EQ(jumps, 1);
    // A jump at 10 units a second reaches its top a second later: the wall comes about then.
    EXPECT_GT(jumpedAt, 6.0f);
    EXPECT_LT(jumpedAt, 14.0f);
}

TEST(LinePlanner, InTheAirAHazardBelowIsNoThreat) {
    LinePlanner planner;
    SlopeSnapshot s = Slope({Box(ThingKind::Hazard, 0, 4)});
    s.grounded = false;
    s.rider.y = 4.5f;
    s.height = 4.1f;
    s.velocity.y = 2.0f;
    const Plan plan = planner.Decide(s, Learnt(), 0.5f, false);
    EXPECT_FALSE(plan.blocked);
    EXPECT_NEAR(plan.targetX, 0.0f, 0.6f) << "no reason to leave the line";
}

TEST(LinePlanner, InTheAirAThingRisingOutOfTheSnowIsJudgedWhereItsTopWillBe) {
    // Just launched at 10 units a second; the thing's top is far below the flight now, but one
    // rising at 1.8 units a second is as high as the falling rider by the time it passes under.
    struct Case {
        float rise;
        bool avoided;
    };
    for (const Case c : {Case{0.0f, false}, Case{1.8f, true}}) {
        LinePlanner planner;
        Thing rising = Box(ThingKind::Hazard, 0, 12.2f, 0.8f, 2.3f);
        rising.rise = c.rise;
        SlopeSnapshot s = Slope({rising});
        s.grounded = false;
        s.rider.y = 0.6f;
        s.height = 0.2f;
        s.velocity.y = 10.0f;
        const Plan plan = planner.Decide(s, Learnt(), 0.5f, false);
        EXPECT_FALSE(plan.blocked) << "rise " << c.rise;
        if (c.avoided) {
            EXPECT_GE(std::abs(plan.targetX), 1.5f) << "rise " << c.rise << ": the line must leave it";
        } else {
            EXPECT_NEAR(plan.targetX, 0.0f, 0.6f) << "rise " << c.rise << ": no reason to leave the line";
        }
    }
}

TEST(LinePlanner, ToldToCrashItSeeksTheHazardAndNeverJumps) {
    LinePlanner planner;
    Plan plan;
    for (int frame = 0; frame < 5; ++frame)
        plan = planner.Decide(Slope({Box(ThingKind::Hazard, 3, 20), Box(ThingKind::Coin, -3, 15, 0.5f)}), Learnt(), 0.5f, true);
    EXPECT_NEAR(plan.targetX, 3.0f, 2.0f) << "within reach of the rock";
    EXPECT_FALSE(plan.jump);
    plan = planner.Decide(Slope({Box(ThingKind::Hazard, 0, 5, 7.0f)}), Learnt(), 0.5f, true);
    EXPECT_FALSE(plan.jump);
}

}  // namespace
