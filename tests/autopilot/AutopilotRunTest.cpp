// The autopilot on the practice slope (the shipped tutorial without its lessons), through the
// program's own loop: it starts the level with a tap, steers by dragging the slider's handle, jumps
// with upward flicks, rides a course of the shipped rocks, trees and coins without a hit, and
// crashes when told to.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "autopilot/AutopilotRun.h"
#include "engine/core/ContentJson.h"
#include "engine/platform/FileSystem.h"
#include "support/PlainSlope.h"

using namespace autopilottest;

namespace {

// A plain slope with a course under its moving level: rocks and trees that leave one gap in
// changing places, rows of coins in between.
json PracticeCourse(const RunFolder& folder, const std::string& name) {
    json scene = testsupport::PlainSlope(folder.ReadScene("Tutorial"), name);
    scene["name"] = name;
    json* level = nullptr;
    for (json& o : scene["objects"])
        if (o.value("name", "") == "Level") level = &o;
    EXPECT_NE(level, nullptr);
    const float gaps[] = {-4.0f, 2.0f, 4.5f, -1.0f, -4.5f, 0.0f, 3.5f, -3.0f};
    for (int row = 0; row < 24; ++row) {
        const float z = 60.0f + 28.0f * row;
        const float gap = gaps[row % 8];
        for (float x = -6.0f; x <= 6.0f; x += 3.0f)
            if (std::abs(x - gap) > 2.4f)
                level->at("children").push_back({{"template", row % 3 == 2 ? "templates/pickups/Tree" : "templates/pickups/Rock"},
                                                  {"position", {x, 0, z}}});
        for (int c = 0; c < 3; ++c) level->at("children").push_back({{"template", "templates/pickups/Coin"}, {"position", {gap, 0, z + 9.0f + 2.5f * c}}});
    }
    return scene;
}

TEST(AutopilotPractice, TwoMinutesOfTapSteerAndJumpThroughTheRealInputPath) {
    RunFolder folder("practice");
    folder.WriteScene(testsupport::PlainSlope(folder.ReadScene("Tutorial"), "Practice"));
    folder.ListScenes({"Practice"});
    const std::string record = (folder.root / "bot.json").string();
    const auto trace = RunWithAutopilot(folder, "Practice", 7200, -1.0f, record);
    ASSERT_EQ(trace.size(), 7200u);
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());
    EXPECT_TRUE(trace[0].contains("panels") && trace[0]["panels"] == json::array({"StartPanel"}));
    EXPECT_TRUE(trace[30]["levelStarted"]) << "the bot taps to start";
    float minX = 0, maxX = 0, maxSteer = 0;
    int airborne = 0;
    for (const json& line : trace) {
        minX = std::min(minX, line["player"]["x"].get<float>());
        maxX = std::max(maxX, line["player"]["x"].get<float>());
        maxSteer = std::max(maxSteer, std::abs(line["player"]["horizontal"].get<float>()));
        airborne += Airborne(line) && line["levelStarted"].get<bool>();
        EXPECT_FALSE(line["isGameOver"].get<bool>());
        EXPECT_EQ(line["objects"], trace[0]["objects"]) << "frame " << line["frame"];
    }
    EXPECT_LT(minX, -2.0f);
    EXPECT_GT(maxX, 2.0f) << "the slider steers both ways";
    EXPECT_GT(maxSteer, 0.5f);
    EXPECT_GT(airborne, 600) << "several jumps";

    // The bot's input, recorded and replayed without it, plays the same run: it moved nothing but
    // the pointer.
    app::Options o;
    o.headless = true;
    o.contentDir = folder.content();
    o.dataDir = (folder.root / "data_replay").string();
    o.scene = "Practice";
    o.frames = 7200;
    o.replay = record;
    o.trace = (folder.root / "replay.jsonl").string();
    FreshProcessState();
    ASSERT_EQ(app::RunApp(o), 0);
    const auto replayed = ReadTraceLines(o.trace);
    ASSERT_EQ(replayed.size(), trace.size());
    for (std::size_t i = 0; i < trace.size(); i += 97) EXPECT_EQ(replayed[i]["player"], trace[i]["player"]) << "frame " << i + 1;
    EXPECT_EQ(replayed.back()["player"], trace.back()["player"]);
}

TEST(AutopilotPractice, RidesACourseOfRocksTreesAndCoinsAndCrashesWhenTold) {
    RunFolder folder("course");
    folder.WriteScene(PracticeCourse(folder, "Course"));
    folder.ListScenes({"Tutorial", "Course"});

    const auto ridden = RunWithAutopilot(folder, "Course", 3600);
    EXPECT_EQ(BadLogLines(ridden), std::vector<std::string>());
    EXPECT_EQ(GameOverIndex(ridden), -1) << "no hazard hit in a minute of slalom";
    const int coins = ridden.back()["coins"].get<int>();
    EXPECT_GE(coins, 10) << "coin rows taken";

    const auto crashed = RunWithAutopilot(folder, "Course", 3600, 12.0f);
    const long over = GameOverIndex(crashed);
    ASSERT_GE(over, 0) << "told to crash, it hits a hazard";
    EXPECT_GT(crashed[over]["time"].get<double>(), 12.0);
    EXPECT_TRUE(crashed[over - 1]["autopilot"]["crashing"].get<bool>());
    EXPECT_EQ(BadLogLines(crashed), std::vector<std::string>());
}

TEST(AutopilotPractice, SameSeedSameRun) {
    RunFolder folder("determinism");
    folder.WriteScene(PracticeCourse(folder, "Course"));
    folder.ListScenes({"Tutorial", "Course"});
    const auto a = RunWithAutopilot(folder, "Course", 1500);
    const auto b = RunWithAutopilot(folder, "Course", 1500);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i + 1;
}

TEST(ResidentMemory, GrowsWithTouchedPages) {
    const std::size_t before = engine::fs::ResidentBytes();
    ASSERT_GT(before, 0u);
    std::vector<char> block(64u << 20);
    for (std::size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>(i);
    const std::size_t during = engine::fs::ResidentBytes();
    EXPECT_GE(during, before + (48u << 20));
    EXPECT_EQ(block[4096], static_cast<char>(4096));
}

}  // namespace

namespace {

TEST(AutopilotMenus, FromAnEmptyDataFolderThroughTheMainMenuIntoALevelAndPlaysIt) {
    RunFolder folder("menus");
    // No scene named: the program opens at the first of the list, as a player's launch does.
    const auto trace = RunWithAutopilot(folder, "", 1800);
    ASSERT_EQ(trace.size(), 1800u);
    std::vector<std::string> scenes;
    for (const json& line : trace)
        if (scenes.empty() || scenes.back() != line["scene"].get<std::string>()) scenes.push_back(line["scene"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Startup", "MainMenu", "Tutorial"}));
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());
    EXPECT_TRUE(trace.back()["levelStarted"]) << "the bot tapped the level's start";
    EXPECT_GT(trace.back()["distance"].get<float>(), 100.0f) << "and rode it";
}

}  // namespace
