// The screenshot scenes of tests/fixtures/pickups/look (the shipped rider, HUD and pickups) played
// through the program's own loop with a first press, as the pictures are made: the frame trace must
// show what the pictures claim.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

class PickupLookScenes : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep runs that go on side by side out of each other's files.
        dir = fs::temp_directory_path() / ("pd_pickups_look_" + std::string(info->name()) + "_" +
                                           std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The press is at the middle of the 540 x 960 view. The unnamed stream closes at the end
        // of the statement, so the file is complete before the program reads it.
        std::ofstream(dir / "press.json") << R"({"size": [540, 960], "events": [
            {"frame": 5, "pointer": "down", "x": 270, "y": 480}, {"frame": 7, "pointer": "up", "x": 270, "y": 480}]})";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the trace as one JSON object per frame, so an index into it is a frame number. It
    // also fails the test if an error was logged in any frame.
    std::vector<json> Play(const std::string& scene, long frames, long shotFrame) {
        app::Options o;
        o.headless = true;
        o.contentDir = PD_FIXTURES "/pickups/look";
        // The data folder lies in this test's own directory, so nothing saved by an earlier run
        // can change the result.
        o.dataDir = (dir / "data").string();
        o.scene = scene;
        o.frames = frames;
        o.replay = (dir / "press.json").string();
        o.trace = (dir / "trace.jsonl").string();
        // Pictures for people to look at; drawn only where an offscreen GL context can be made.
        fs::create_directories(PD_TEST_OUTPUT);
        o.screenshots = {{shotFrame, std::string(PD_TEST_OUTPUT) + "/pickups_" + scene + ".png"}};
        // An ASSERT cannot be used in a function that returns a value, so a failed run carries on
        // here and the callers check the trace size.
        EXPECT_EQ(app::RunApp(o), 0);
        std::vector<json> lines;
        std::ifstream in(o.trace);
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        for (const json& line : lines)
            for (const auto& entry : line["log"]) EXPECT_NE(entry["level"], "error") << entry["text"];
        return lines;
    }
};

TEST_F(PickupLookScenes, TheMagnetPullsInTheWholeCoinField) {
    const auto trace = Play("MagnetPull", 300, 142);
    // Has to stop the test on a short trace, because the checks below index up to frame 299.
    ASSERT_EQ(trace.size(), 300u);
    EXPECT_EQ(trace[142]["player"]["powerUp"], "CoinMagnet");
    EXPECT_GT(trace[142]["coins"].get<int>(), 0) << "coins are coming in at the picture's frame";
    // Counts from the first frame's total, so the result is the field's 5 * 8 = 40 coins whatever
    // the rider started with.
    EXPECT_EQ(trace[299]["coins"].get<int>() - trace[0]["coins"].get<int>(), 40)
        << "five lanes of eight coins, most of them outside the rider's own reach";
    EXPECT_FALSE(trace[299]["isGameOver"]);
}

TEST_F(PickupLookScenes, TheSpeedBoostRunsAtItsStrengthAndLetsGo) {
    const auto trace = Play("SpeedBoost", 480, 300);
    ASSERT_EQ(trace.size(), 480u);
    EXPECT_EQ(trace[300]["player"]["powerUp"], "SpeedPowerup");
    // The boost runs the level at 30, three times the 10 it must return to by the last frame. Both
    // are compared exactly, so a speed still easing in or out would fail.
    EXPECT_EQ(trace[300]["levelSpeed"].get<float>(), 30.0f);
    EXPECT_EQ(trace[479]["player"]["powerUp"], nullptr);
    EXPECT_EQ(trace[479]["levelSpeed"].get<float>(), 10.0f);
    EXPECT_FALSE(trace[479]["isGameOver"]) << "the hazards stand beside the rider's line";
}

}  // namespace
