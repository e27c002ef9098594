// The frame cap's arithmetic, on made-up points in time: no test here waits or reads the clock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/FramePacer.h"

namespace {

using engine::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;

const Clock::time_point t0 = Clock::time_point{} + std::chrono::seconds(100);
const auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));

TEST(FramePacer, DeadlinesKeepToTheScheduleWithAtMostOneFrameOfCatchUp) {
    const auto budget30 = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 30.0));
    struct Case {
        const char* what;
        Clock::time_point previous, now;
        int target;
        Clock::time_point expected;
    };
    const Case cases[] = {
        {"a quick frame waits out the budget", t0, t0 + microseconds(4000), 60, t0 + budget},
        {"a frame a few ms late keeps the schedule, so the next one starts at once", t0, t0 + microseconds(20000), 60, t0 + budget},
        {"a frame late by just under a budget still keeps it", t0, t0 + 2 * budget - microseconds(1), 60, t0 + budget},
        {"a long stall keeps only one frame of catch-up", t0, t0 + microseconds(100000), 60, t0 + microseconds(100000) - budget},
        {"uncapped never waits", t0, t0 + microseconds(10), -1, t0 + microseconds(10)},
        {"a target of 0 is uncapped", t0, t0 + microseconds(10), 0, t0 + microseconds(10)},
        {"the first frame has nothing to wait for", Clock::time_point{}, t0, 60, t0},
        {"30 a second doubles the budget", t0, t0 + microseconds(1000), 30, t0 + budget30},
    };
    for (const auto& c : cases) EXPECT_EQ(FramePacer::NextDeadline(c.previous, c.now, c.target).time_since_epoch().count(), c.expected.time_since_epoch().count()) << c.what;
}

// Plays frames taking the given times (in microseconds, repeated) as the main loop does, waiting
// for each deadline; returns the start of every frame.
std::vector<Clock::time_point> FrameStarts(const std::vector<int>& workUs, int frames) {
    std::vector<Clock::time_point> starts;
    Clock::time_point deadline{}, now = t0;
    for (int i = 0; i < frames; ++i) {
        starts.push_back(now);
        now += microseconds(workUs[i % workUs.size()]);
        deadline = FramePacer::NextDeadline(deadline, now, 60);
        if (deadline > now) now = deadline;
    }
    return starts;
}

int FramesStartedWithin(const std::vector<Clock::time_point>& starts, Clock::time_point from, Clock::duration span) {
    int n = 0;
    for (auto s : starts) n += s >= from && s < from + span;
    return n;
}

TEST(FramePacer, LateFramesAmongQuickOnesCostTheirSecondNothing) {
    // Every fifth frame 6 ms over its budget: under "a budget from the frame's end" each such second
    // would show 55 frames.
    const auto starts = FrameStarts({8000, 8000, 8000, 8000, 22700}, 600);
    for (int second = 1; second < 9; ++second) EXPECT_EQ(FramesStartedWithin(starts, starts[0] + second * 60 * budget, std::chrono::seconds(1)), 60) << "second " << second;
}

TEST(FramePacer, AStallIsFollowedByOneFrameOfCatchUpAndThenTheScheduleAgain) {
    std::vector<int> work(40, 5000);
    work[20] = 200000;  // a fifth of a second lost, e.g. a page of shader compiles
    const auto starts = FrameStarts(work, 40);
    const auto stallEnd = starts[21];
    EXPECT_EQ(stallEnd - starts[20], microseconds(200000));
    // One frame goes at once after the one that ends the stall; from then on one a budget, counted
    // from the stall's end: the lost fifth of a second is not chased.
    EXPECT_EQ(starts[22] - stallEnd, microseconds(5000));
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(starts[22 + k] - stallEnd, k * budget) << k;
}

}  // namespace
