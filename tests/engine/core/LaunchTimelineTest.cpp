// The launch's timeline: one debug line in the log file, written when the first frame after a scene
// past the start-up scene was shown begins, with every phase in order; nothing of it reaches the
// capture that traces and tests read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/LaunchTimeline.h"
#include "engine/core/Log.h"

namespace {

using engine::LaunchTimeline;
using engine::Log;

std::string ReadWhole(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LaunchTimeline, OneDebugLineInTheLogFileOnceTheOpenedSceneTakesInput) {
    const auto dir = std::filesystem::temp_directory_path() / ("pd_launch_timeline_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    Log::OpenFile((dir / "powderdash.log").string());
    Log::ClearCapture();

    LaunchTimeline::Begin();
    LaunchTimeline::Mark("window");
    LaunchTimeline::Mark("save library");
    std::thread([] { LaunchTimeline::Mark("audio-device"); }).join();
    LaunchTimeline::FrameBegins();  // nothing shown yet
    LaunchTimeline::FrameShown(0);  // the start-up scene's frames do not end the launch
    LaunchTimeline::FrameBegins();
    LaunchTimeline::FrameShown(0);
    EXPECT_FALSE(LaunchTimeline::finished());
    LaunchTimeline::FrameShown(1);
    LaunchTimeline::FrameBegins();
    EXPECT_TRUE(LaunchTimeline::finished());
    LaunchTimeline::Mark("late");  // after the line: dropped
    LaunchTimeline::FrameShown(2);
    LaunchTimeline::FrameBegins();

    const std::string log = ReadWhole(dir / "powderdash.log");
    Log::CloseFile();
    std::filesystem::remove_all(dir);
    const auto at = log.find("[debug] Launch timeline (ms; began at steady clock ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("[debug] Launch timeline", at + 1), std::string::npos) << "written once: " << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    std::size_t from = 0;
    for (const char* phase : {"): window ", ", save-library ", ", audio-device-beside ", ", first-frame ", ", scene-shown ", ", interactive "}) {
        const auto p = line.find(phase, from);
        ASSERT_NE(p, std::string::npos) << phase << " in order in: " << line;
        from = p;
    }
    EXPECT_EQ(line.find("late"), std::string::npos) << line;
    EXPECT_TRUE(Log::Captured().empty());
    EXPECT_TRUE(Log::TakeFrameLines().empty());
}

}  // namespace
