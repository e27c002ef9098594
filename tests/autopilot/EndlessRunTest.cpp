// Ten minutes of game time on the endless level with the autopilot, headless: no error lines, the
// scene's object count and the resident memory flat after the first minute, coins taken, no game
// over — and a game over soon after the bot is told to crash. Runs once the scene list has
// "Endless"; headless the ten minutes take seconds of wall time (three minutes under the sanitizers).
#include <algorithm>
#include <cstdio>
#include <string>
#include <fstream>
#include <vector>

#include "autopilot/AutopilotRun.h"
#include "engine/audio/AudioService.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Trace.h"
#include "engine/platform/FileSystem.h"

using namespace autopilottest;

namespace {

bool SceneListHas(const std::string& name) {
    std::ifstream in(PD_CONTENT "/scenes.json");
    const json list = json::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("scenes")) return false;
    for (const auto& s : list["scenes"])
        if (s == name) return true;
    return false;
}

constexpr long kMinute = 3600;
#if defined(__SANITIZE_ADDRESS__)
// Several times slower under the sanitizers: three minutes still reuse every pooled piece many times.
constexpr long kMinutes = 3;
#else
constexpr long kMinutes = 10;
#endif

TEST(AutopilotEndless, TenMinutesFlatAndCoinsCollected) {
    if (!SceneListHas("Endless")) GTEST_SKIP() << "content/scenes.json does not list \"Endless\" yet";
    RunFolder folder("endless");
    // Resident memory is sampled once a game minute, in the run's own process; it never reaches the trace.
    std::vector<std::size_t> resident;
    engine::Trace::AddWriter("test-resident", [&](json& line) {
        // The music renders beside the game and lands in memory whenever it is done: a one-off, not
        // growth, so it is in before the first sample.
        if (line["frame"].get<long>() == 1)
            if (engine::AudioSystem* audio = engine::AudioService::system()) audio->library().FinishRendering();
        if (line["frame"].get<long>() % kMinute == 0) resident.push_back(engine::fs::ResidentBytes());
    });
    const auto trace = RunWithAutopilot(folder, "Endless", kMinutes * kMinute);
    engine::Trace::RemoveWriter("test-resident");
    ASSERT_EQ(trace.size(), static_cast<std::size_t>(kMinutes * kMinute));
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());
    EXPECT_EQ(GameOverIndex(trace), -1) << "the autopilot survives the whole run";
    EXPECT_GT(trace.back()["coins"].get<int>(), 10 * kMinutes);

    long firstMinuteMost = 0, laterMost = 0;
    for (long i = 0; i < static_cast<long>(trace.size()); ++i) {
        const long objects = trace[i]["objects"].get<long>();
        (i < kMinute ? firstMinuteMost : laterMost) = std::max(i < kMinute ? firstMinuteMost : laterMost, objects);
    }
    EXPECT_LE(laterMost, firstMinuteMost) << "pooled pieces are reused, nothing piles up";
    ASSERT_EQ(resident.size(), static_cast<std::size_t>(kMinutes));
    std::string figures;
    for (std::size_t bytes : resident) figures += " " + std::to_string(bytes >> 20);
    std::printf("resident memory at the end of each minute (MiB):%s\n", figures.c_str());
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back in its quarantine (256 MiB) to catch late uses, so
    // resident memory grows with every free until that fills: here it measures the sanitizer, not
    // the game. The release run holds the game to the bound.
    return;
#endif
    EXPECT_LE(resident.back(), resident.front() + (4u << 20)) << "resident memory after 1 and 10 minutes: " << resident.front() << ", "
                                                               << resident.back();
}

// Seeds the bot was never tuned on: the slope it meets is new each time, and the content checker
// has judged every segment fair, so at most one run in eight may be lost.
TEST(AutopilotEndless, SevenOfEightUntriedSeedsRideTenMinutes) {
    if (!SceneListHas("Endless")) GTEST_SKIP() << "content/scenes.json does not list \"Endless\" yet";
    if (kUnderSanitizers) GTEST_SKIP() << kReleaseOnlySweep;
    int survived = 0;
    std::string losses;
    for (unsigned long long seed = 101; seed <= 108; ++seed) {
        RunFolder folder("endless_seed_" + std::to_string(seed));
        const auto trace = RunWithAutopilot(folder, "Endless", 10 * kMinute, -1.0f, "", seed);
        const long over = GameOverIndex(trace);
        if (over < 0) ++survived;
        else losses += " seed " + std::to_string(seed) + " lost after " + std::to_string(trace[std::size_t(over)]["time"].get<double>()) + " s;";
        EXPECT_EQ(BadLogLines(trace), std::vector<std::string>()) << "seed " << seed;
    }
    std::printf("untried seeds that rode ten minutes: %d of 8;%s\n", survived, losses.c_str());
    EXPECT_GE(survived, 7) << losses;
}

TEST(AutopilotEndless, CrashesWhenTold) {
    if (!SceneListHas("Endless")) GTEST_SKIP() << "content/scenes.json does not list \"Endless\" yet";
    RunFolder folder("endless_crash");
    const auto trace = RunWithAutopilot(folder, "Endless", 2 * kMinute, 30.0f);
    const long over = GameOverIndex(trace);
    ASSERT_GE(over, 0);
    EXPECT_GT(trace[over]["time"].get<double>(), 30.0);
    EXPECT_LT(trace[over]["time"].get<double>(), 60.0) << "the next hazard comes within half a minute";
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());
}

}  // namespace
