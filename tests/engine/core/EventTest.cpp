// Listeners that change the list while the event runs: the cases that a copy per call used to cover.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Event.h"

namespace {

TEST(Event, ChangesDuringARunTakeEffectAsDocumented) {
    engine::Event<int> e;
    std::string calls;
    std::uint64_t self = 0, second = 0;
    self = e.Add([&](int) { calls += "a"; e.Remove(self); });  // removes itself while running
    e.Add([&](int) {
        calls += "b";
        e.Remove(second);                              // a later one, not called in this run
        e.Add([&](int) { calls += "n"; });             // a new one, called from the next run
    });
    second = e.Add([&](int) { calls += "c"; });
    e.Invoke(1);
    EXPECT_EQ(calls, "ab");
    calls.clear();
    e.Invoke(2);
    EXPECT_EQ(calls, "bn") << "the one that removed itself is gone; the one added in the first run is called";
    EXPECT_EQ(e.size(), 3u);
}

TEST(Event, ListenersRemovedBetweenRunsLeaveNothingBehind) {
    engine::Event<int> e;
    int kept = 0, cycled = 0;
    e.Add([&](int) { ++kept; });
    for (int i = 0; i < 100; ++i) e.Remove(e.Add([&](int) { ++cycled; }));  // shown and hidden, never raised
    EXPECT_EQ(e.size(), 1u);
    const std::uint64_t last = e.Add([&](int) { ++cycled; });
    e.Invoke(0);
    e.Remove(last);
    e.Invoke(0);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(cycled, 1);
    EXPECT_EQ(e.size(), 1u);
}

TEST(Event, NestedRunsAndClearWhileRunning) {
    engine::Event<int> e;
    int depth = 0, calls = 0;
    e.Add([&](int n) {
        ++calls;
        if (n > 0) {
            ++depth;
            e.Invoke(n - 1);
        }
    });
    e.Invoke(3);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(depth, 3);

    engine::Event<> cleared;
    int after = 0;
    cleared.Add([&] { cleared.Clear(); });
    cleared.Add([&] { ++after; });
    cleared.Invoke();
    cleared.Invoke();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(cleared.size(), 0u);
}

}  // namespace
