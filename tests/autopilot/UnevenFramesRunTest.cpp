// The autopilot at a busy device's frame times: headless, but every frame lasts what a window at
// 40-60 fps gives (uneven, with the odd long frame), drawn from the frame's number so a failing run
// repeats. The bot must still ride the authored levels to the goal, as it does at exactly 1/60 s.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "autopilot/AutopilotRun.h"
#include "engine/platform/headless/HeadlessBackend.h"

using namespace autopilottest;

namespace {

constexpr long kFramesForTwoMinutes = 2 * 3600 + 600;

// Seconds of frame `frame` in pattern `pattern`: 1/60 to 1/40 s, one frame in 23 about 50 ms.
double UnevenFrame(unsigned pattern, long frame) {
    std::uint32_t h = static_cast<std::uint32_t>(frame) * 2654435761u ^ (pattern * 0x9E3779B9u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    if (h % 23u == 0u) return 0.051;
    return 1.0 / 60.0 + (1.0 / 40.0 - 1.0 / 60.0) * double(h % 1000u) / 999.0;
}

struct UnevenClock {
    explicit UnevenClock(unsigned pattern) {
        engine::HeadlessBackend::frameClock = [pattern](long frame) { return UnevenFrame(pattern, frame); };
    }
    ~UnevenClock() { engine::HeadlessBackend::frameClock = nullptr; }
};

class UnevenFrames : public ::testing::TestWithParam<std::tuple<std::string, unsigned>> {};

TEST_P(UnevenFrames, LevelIsWonAtTheGoal) {
    const auto [scene, pattern] = GetParam();
    if (kUnderSanitizers && pattern != 1u) GTEST_SKIP() << kReleaseOnlySweep;
    RunFolder folder("uneven_" + scene + "_" + std::to_string(pattern));
    const UnevenClock clock(pattern);
    const auto trace = RunWithAutopilot(folder, scene, kFramesForTwoMinutes);
    const long over = GameOverIndex(trace);
    EXPECT_EQ(over, -1) << scene << " lost at frame " << (over >= 0 ? trace[std::size_t(over)]["frame"].get<long>() : -1);
    bool won = false;
    for (const json& line : trace) won = won || line.value("isWin", false);
    EXPECT_TRUE(won) << scene << " not won in " << trace.size() << " frames";
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Levels, UnevenFrames,
                         ::testing::Combine(::testing::Values(std::string("SunsetRidge"), std::string("MoonlitDescent")), ::testing::Values(1u, 2u, 3u)),
                         [](const auto& param) { return std::get<0>(param.param) + "_pattern" + std::to_string(std::get<1>(param.param)); });

}  // namespace
