// The frame cap's arithmetic, on made-up points in time: no test here waits or reads the clock.
#include <gtest/gtest.h>

#include "engine/platform/FramePacer.h"

namespace {

using engine::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;

TEST(FramePacer, DeadlinesHoldTheTargetWithoutCatchingUp) {
    const Clock::time_point t0 = Clock::time_point{} + std::chrono::seconds(100);
    const auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    const auto budget30 = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 30.0));
    struct Case {
        const char* what;
        Clock::time_point previous, now;
        int target;
        Clock::time_point expected;
    };
    const Case cases[] = {
        {"a quick frame waits out the budget", t0, t0 + microseconds(4000), 60, t0 + budget},
        {"a late frame goes at once and the late time is not made up", t0, t0 + microseconds(30000), 60, t0 + microseconds(30000)},
        {"uncapped never waits", t0, t0 + microseconds(10), -1, t0 + microseconds(10)},
        {"a target of 0 is uncapped", t0, t0 + microseconds(10), 0, t0 + microseconds(10)},
        {"the first frame has nothing to wait for", Clock::time_point{}, t0, 60, t0},
        {"30 a second doubles the budget", t0, t0 + microseconds(1000), 30, t0 + budget30},
    };
    for (const auto& c : cases) EXPECT_EQ(FramePacer::NextDeadline(c.previous, c.now, c.target).time_since_epoch().count(), c.expected.time_since_epoch().count()) << c.what;
}

}  // namespace
