// The autopilot on the endless level, headless: a game over soon after the bot is told to crash.
// Runs once the scene list has "Endless".
#include <algorithm>
#include <fstream>
#include <vector>

#include "autopilot/AutopilotRun.h"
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
