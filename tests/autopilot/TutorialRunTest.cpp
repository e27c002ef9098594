// The shipped tutorial played from start to goal by the autopilot through the program's own loop:
// it taps through the intro dialogue, passes the three lessons' slowdowns, plays the ramp's trick and
// sees the landing text, wins, and the win panel counts the level; told to crash, it ends on the
// game-over panel.
#include <fstream>
#include <string>
#include <vector>

#include "autopilot/AutopilotRun.h"
#include "engine/core/ContentJson.h"

using namespace autopilottest;

namespace {

// The first frame with a log line that begins with the text.
long FirstFrameWith(const std::vector<json>& trace, const std::string& text) {
    for (const json& line : trace)
        for (const auto& entry : line["log"])
            if (entry["text"].get<std::string>().rfind(text, 0) == 0) return line["frame"].get<long>();
    return -1;
}

bool Shows(const json& line, const char* panel) {
    for (const auto& p : line["panels"])
        if (p == panel) return true;
    return false;
}

TEST(AutopilotTutorial, PlaysFromTheIntroDialogueThroughTheLessonsToTheGoal) {
    RunFolder folder("tutorial");
    app::Options o;
    o.headless = true;
    o.autopilot = true;
    o.contentDir = folder.content();
    o.dataDir = (folder.root / "data").string();
    std::filesystem::create_directories(o.dataDir);
    std::ofstream(folder.root / "data/settings.json") << R"({"entries": {"LevelsCompleted": {"int": 4}}})";
    o.scene = "Tutorial";
    o.frames = 4400;
    o.trace = (folder.root / "trace.jsonl").string();
    FreshProcessState();
    ASSERT_EQ(app::RunApp(o), 0);
    const auto trace = ReadTraceLines(o.trace);
    ASSERT_EQ(trace.size(), 4400u);
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());

    const long shown = FirstFrameWith(trace, "Finish Requires InputFalse");
    const long ended = FirstFrameWith(trace, "Dialogue ends: DialoguePanel");
    EXPECT_GE(shown, 1) << "the intro dialogue is shown";
    EXPECT_GT(ended, shown) << "and ended";
    long previous = ended;
    for (const char* lesson : {"SteerLeftLesson", "SteerRightLesson", "JumpLesson"}) {
        SCOPED_TRACE(lesson);
        const long begins = FirstFrameWith(trace, std::string("Slowdown begins: ") + lesson);
        const long ends = FirstFrameWith(trace, std::string("Slowdown ends: ") + lesson);
        EXPECT_GT(begins, previous) << "the lessons come in order, after the dialogue";
        EXPECT_GT(ends, begins);
        ASSERT_GE(begins, 1);
        EXPECT_NEAR(trace[static_cast<std::size_t>(begins)]["levelSpeed"].get<double>(), 2.0, 0.01) << "a fifth of the speed";
        previous = ends;
    }

    // The ramp launches a trick; the landing text waits for the first touch after the flight.
    const long landed = FirstFrameWith(trace, "Trick: landed");
    const long text = FirstFrameWith(trace, "Landing text shown: LandingText");
    EXPECT_GT(FirstFrameWith(trace, "Trick: trick mode begins"), previous);
    EXPECT_GT(text, landed);
    EXPECT_GT(landed, 0);

    long win = -1;
    for (const json& line : trace) {
        EXPECT_FALSE(line["isGameOver"].get<bool>()) << "frame " << line["frame"];
        if (win < 0 && line["isWin"].get<bool>()) win = line["frame"].get<long>();
    }
    ASSERT_GT(win, text) << "the goal is reached after the lessons and the landing";
    EXPECT_TRUE(Shows(trace.back(), "WinPanel"));
    std::ifstream settings(folder.root / "data/settings.json");
    EXPECT_EQ(json::parse(settings)["entries"]["LevelsCompleted"]["int"], 5);
    std::ifstream reports(folder.root / "data/analytics.jsonl");
    bool reported = false;
    for (std::string line; std::getline(reports, line);) reported |= json::parse(line)["event"] == "game_finished";
    EXPECT_TRUE(reported);
}

TEST(AutopilotTutorial, ToldToCrashItEndsOnTheGameOverPanel) {
    RunFolder folder("tutorial_crash");
    const auto trace = RunWithAutopilot(folder, "Tutorial", 1500, 8.0f);
    EXPECT_GE(GameOverIndex(trace), 0);
    EXPECT_TRUE(Shows(trace.back(), "GameOverPanel"));
    EXPECT_FALSE(trace.back()["isWin"].get<bool>());
}

}  // namespace
