// Publisher reports as JSON lines in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"

using namespace engine;

TEST(AnalyticsTest, ReportsAreAppendedAsJsonLines) {
    // Unless tests are shuffled the seed is 0, so each run gets the same folder name. Reports are
    // appended, so lines left by an earlier run would push the count past 3; hence the folder is
    // emptied first.
    const auto dir = std::filesystem::temp_directory_path() / ("pd-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The data path is shared by the whole process, so the old value is kept here and put back at
    // the end for the tests that follow.
    const std::string previous = Application::persistentDataPath();
    Application::SetPersistentDataPath(dir.string());
    Analytics::GameStarted(3);
    Analytics::GameFinished(true, 1480);
    Analytics::GameFinished(false, 0);
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "game_started");
    EXPECT_EQ(lines[0]["level"], 3);
    EXPECT_EQ(lines[1]["event"], "game_finished");
    EXPECT_EQ(lines[1]["success"], true);
    EXPECT_EQ(lines[1]["value"], 1480);
    EXPECT_EQ(lines[2]["success"], false);

    // A data folder that cannot be written costs a warning, not the run.
    Log::SetEchoToStderr(false);
    // Neither folder exists, and opening a file for append does not create its parents, so the
    // write fails whatever rights the user has.
    Application::SetPersistentDataPath((dir / "missing" / "deeper").string());
    Analytics::GameStarted(1);
    EXPECT_TRUE(Log::Contains("Analytics: cannot append to"));
    Log::SetEchoToStderr(true);
    Application::SetPersistentDataPath(previous);
    std::filesystem::remove_all(dir);
}
