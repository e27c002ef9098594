// The frame's lines as the trace takes them: a cleared frame's entries are written over, so what a
// frame hands on must be exactly its own lines, longer and shorter than the ones before alike. The
// capture, once off, keeps nothing while the frame's lines still go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

using engine::Log;
using engine::LogLevel;

std::vector<std::string> Texts(const std::vector<engine::LogEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(std::string(engine::LogLevelName(e.level)) + ":" + e.text);
    return out;
}

TEST(Log, EachFrameHandsOnItsOwnLinesOnly) {
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    const std::string longLine(300, 'x');
    const std::vector<std::vector<std::string>> frames = {
        {"a line longer than a short string holds", "b", longLine},
        {"c"},
        {},
        {"d", "e", "f", "g", "h", "i", "j", "k", "l", "m"},  // more than the frame keeps room for
        {longLine + "y", "n"},
    };
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (const auto& line : frames[f]) Log::Warning(line);
        std::vector<std::string> expected;
        for (const auto& line : frames[f]) expected.push_back("warning:" + line);
        if (f % 2 == 0) {
            EXPECT_EQ(Texts(Log::TakeFrameLines()), expected) << "frame " << f;
        } else {
            Log::ClearFrameLines();  // a frame without a trace: its lines just go
            EXPECT_TRUE(Log::TakeFrameLines().empty()) << "frame " << f;
        }
        Log::ClearFrameLines();
    }
    Log::SetCapture(false);
    Log::Error("not captured");
    EXPECT_TRUE(Log::Captured().empty());
    EXPECT_EQ(Texts(Log::TakeFrameLines()), std::vector<std::string>{"error:not captured"});
    Log::SetCapture(true);
    Log::Info("captured again");
    EXPECT_TRUE(Log::Contains("captured again"));
    Log::ClearCapture();
    Log::SetEchoToStderr(true);
}

TEST(Log, ALineInTwoPartsReadsAsOneJoinedLine) {
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    const std::string name(40, 'n'), huge(300, 'h');  // one that fits the stack buffer, one that does not
    Log::Info("Slowdown begins: ", name);
    Log::Write(LogLevel::Warning, huge, name);
    Log::Info("", "");
    EXPECT_EQ(Texts(Log::TakeFrameLines()), (std::vector<std::string>{"info:Slowdown begins: " + name, "warning:" + huge + name, "info:"}));
    Log::ClearCapture();
    Log::SetEchoToStderr(true);
}

}  // namespace
