// Trick mode in the real program: ten minutes of the endless level with the autopilot playing the
// mini-games through the pointer, and a run where it plays them badly.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "autopilot/AutopilotRun.h"
#include "engine/core/ContentJson.h"

using namespace autopilottest;

namespace {

constexpr long kTrickMinute = 3600;
// Gravity outside tricks as Summarise expects it, give or take 0.001; a change to the game's
// normal gravity must be matched here, or every calm frame is reported.
constexpr float kTrickBaseGravity = -9.81f;

bool EndlessListed() {
    std::ifstream in(PD_CONTENT "/scenes.json");
    // With exceptions off, a missing or malformed list parses to a discarded value. That is no
    // object, so the answer is false and the test skips instead of throwing.
    const json list = json::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("scenes")) return false;
    for (const auto& s : list["scenes"])
        if (s == "Endless") return true;
    return false;
}

// What one pass over a trace leaves behind. The two vectors hold frame numbers, so a failed
// comparison with an empty vector prints the frames at fault.
struct TrickSummary {
    std::set<std::string> segments;
    int tricks = 0, landed = 0, failed = 0;
    long paid = 0;
    // Frames outside any trick with gravity or time scale not back to normal.
    std::vector<long> leftOver;
    // "Trick: landed, N paid" lines whose N is not what was banked.
    std::vector<long> wrongPay;
};

TrickSummary Summarise(const std::vector<json>& trace) {
    TrickSummary s;
    for (const json& line : trace) {
        // Lines without a trick entry change nothing, so the figures from the last line that had
        // one stand.
        if (!line.contains("trick")) continue;
        const json& t = line["trick"];
        if (t["segment"].is_string()) s.segments.insert(t["segment"].get<std::string>());
        // Assigned, not added: the trace's counters are taken as running totals, and summing them
        // would count each trick once per frame.
        s.tricks = t["tricks"];
        s.landed = t["landed"];
        s.failed = t["failed"];
        s.paid = t["paid"];
        // Paused frames are left out, so their time scale is not held to 1.
        const bool calm = t["phase"] == "None" && !line.value("isPaused", false);
        if (calm && (std::abs(t["gravity"].get<float>() - kTrickBaseGravity) > 1e-3f || line["timeScale"].get<float>() != 1.0f))
            s.leftOver.push_back(line["frame"]);
        for (const auto& entry : line["log"]) {
            const std::string text = entry["text"];
            // The prefix is 15 characters long, so "Trick: landed, 120 paid" leaves "120 paid" and
            // stoi stops at the space with 120. It is compared with the banked figure on the same
            // trace line, which must therefore still hold the amount when the landing is logged.
            if (text.rfind("Trick: landed, ", 0) == 0 && std::stoi(text.substr(15)) != t["banked"].get<int>()) s.wrongPay.push_back(line["frame"]);
        }
    }
    return s;
}

TEST(AutopilotTricks, TenMinutesOfEndlessPlayEveryMiniGameAndLandEveryTrick) {
    if (!EndlessListed()) GTEST_SKIP() << "content/scenes.json does not list \"Endless\" yet";
    if (kUnderSanitizers) GTEST_SKIP() << kReleaseOnlySweep;
    RunFolder folder("tricks");
    const auto trace = RunWithAutopilot(folder, "Endless", 10 * kTrickMinute);
    ASSERT_EQ(trace.size(), static_cast<std::size_t>(10 * kTrickMinute));
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());
    EXPECT_EQ(GameOverIndex(trace), -1);
    const TrickSummary s = Summarise(trace);
    EXPECT_GE(s.tricks, 10);
    // The segments are a set, so a count of 1 means played at least once, however often it came
    // up.
    for (const char* game : {"ButtonMashingTrick", "OrderedButtons", "RhythmButtons", "SwipeButtons", "LandingTrick"})
        EXPECT_EQ(s.segments.count(game), 1u) << game << " was played";
    // Every trick resolved (the last may still be in the air when the run stops).
    EXPECT_GE(s.landed + s.failed, s.tricks - 1);
    EXPECT_GT(s.paid, 0);
    EXPECT_EQ(s.wrongPay, std::vector<long>()) << "each landing pays what was banked";
    EXPECT_EQ(s.leftOver, std::vector<long>()) << "gravity and time scale are back to normal after every trick";
    EXPECT_GT(trace.back()["autopilot"]["trickActions"].get<long>(), 100) << "the bot played through the pointer";
}

TEST(AutopilotTricks, PlayedBadlyTheTricksFailWithoutBreakingTheRun) {
    if (!EndlessListed()) GTEST_SKIP() << "content/scenes.json does not list \"Endless\" yet";
    RunFolder folder("bad_tricks");
    const auto trace = RunWithAutopilot(folder, "Endless", 5 * kTrickMinute, -1.0f, "", 1, true);
    // The trace keeps its full length although the game ends on the way, so its last line shows
    // the state after the game over.
    ASSERT_EQ(trace.size(), static_cast<std::size_t>(5 * kTrickMinute));
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());
    const TrickSummary s = Summarise(trace);
    EXPECT_GE(s.failed, 1) << "a landing trick left alone fails";
    EXPECT_EQ(s.leftOver, std::vector<long>());
    const long over = GameOverIndex(trace);
    ASSERT_GE(over, 0) << "one failed landing is one hit too many";
    // Summarise judges only calm frames with a trick entry; this holds the last frame to normal
    // speed whatever its phase.
    EXPECT_FLOAT_EQ(trace.back()["timeScale"].get<float>(), 1.0f);
    EXPECT_NE(std::find(trace.back()["panels"].begin(), trace.back()["panels"].end(), "GameOverPanel"), trace.back()["panels"].end());
}

}  // namespace
