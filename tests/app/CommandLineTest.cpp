/*
 * Tests the command line at two levels. The first two cases call app::ParseCommandLine and inspect
 * the options and error text it returns. The others start the real executable through a shell and
 * judge its exit status: 2 with the usage text for a bad command line, 1 for broken content or
 * replay data, 0 for a good run. Cases that need input files write them to a temporary folder
 * named after the process id.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// The outcome of one run: the exit code, or -1 without a normal exit, and everything written to
// standard error.
struct ProgramRun {
    int status;
    std::string err;
};

// Runs the real program, as a player or a script would.
ProgramRun Powderdash(const std::string& args) {
    // Tests run side by side in separate processes: each run gets its own file.
    static int runs = 0;
    const auto errFile = std::filesystem::temp_directory_path() /
                         ("pd_cli_stderr_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) + ".txt");
    // The shell splits args into words, so one string can carry several options with their values.
    // Paths placed in it must not contain spaces or characters special to the shell.
    const std::string cmd = std::string(PD_POWDERDASH) + " " + args + " >/dev/null 2>" + errFile.string();
    const int raw = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(errFile);
    // std::system returns a wait status, which has to be decoded into an exit code. No test
    // expects -1, so an abnormal end fails the status check.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TEST(CommandLine, ParsesEveryOption) {
    const auto r = app::ParseCommandLine({"--headless", "--scene", "Endless", "--frames", "600", "--seed", "42", "--data-dir", "/tmp/d",
                                          "--replay", "in.json", "--record", "out.json", "--trace", "t.jsonl", "--screenshot",
                                          "30:/tmp/a.png", "--screenshot", "60:/tmp/b.png", "--size", "1080x1920", "--safe-area",
                                          "0,80,1080,1760", "--capture-audio", "mix.wav", "--autopilot", "--uncapped"});
    ASSERT_EQ(r.error, "");
    const auto& o = r.options;
    EXPECT_TRUE(o.headless && o.autopilot && o.uncapped);
    EXPECT_EQ(o.scene, "Endless");
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.seed.value(), 42u);
    // A repeated --screenshot adds an entry and does not replace the former one. The check is
    // fatal because the lines below read the second entry.
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[1].frame, 60);
    EXPECT_EQ(o.screenshots[1].path, "/tmp/b.png");
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_TRUE(o.hasSafeArea);
    EXPECT_EQ(o.safeArea[1], 80.0f);
}

TEST(CommandLine, AutopilotCrashTurnsTheAutopilotOn) {
    const auto never = app::ParseCommandLine({"--autopilot"});
    // A negative time means that no crash was asked for. Zero must therefore survive as a real
    // value, which the last check of this test covers.
    EXPECT_LT(never.options.autopilotCrashAfter, 0.0f) << "the autopilot crashes only when told to";
    const auto r = app::ParseCommandLine({"--autopilot-crash", "42.5"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.autopilot);
    EXPECT_EQ(r.options.autopilotCrashAfter, 42.5f);
    EXPECT_EQ(app::ParseCommandLine({"--autopilot-crash", "0"}).options.autopilotCrashAfter, 0.0f);
}

TEST(CommandLine, UnknownOptionsAndBadValuesExitWithUsage) {
    // Each entry is a whole argument string: an unknown option, a missing value, a wrong type, a
    // number out of range, or too few or too many parts. The nan entry matters because it can
    // parse as a float and compares false with any limit, so a plain test for negative values
    // would let it through.
    const char* bad[] = {"--fly",          "--frames",         "--frames -3",       "--frames ten", "--seed x",
                         "--size 540",     "--size 0x960",     "--size 540x960x2",  "--safe-area 1,2,3",
                         "--safe-area a,b,c,d", "--screenshot 30", "--screenshot x:/tmp/a.png", "--scene",
                         "--autopilot-crash", "--autopilot-crash -1", "--autopilot-crash soon", "--autopilot-crash nan"};
    for (const char* args : bad) {
        const ProgramRun r = Powderdash(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: powderdash"), std::string::npos) << args;
    }
}

TEST(CommandLine, BrokenContentExitsWithOneMessage) {
    const auto dir = std::filesystem::temp_directory_path() / ("pd_cli_content_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes.json") << R"({"scenes": ["Bad"]})";
    std::ofstream(dir / "scenes/Bad.json") << R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "fields": {"fieldOfView": "wide"}}]}]})";
    const ProgramRun r = Powderdash("--headless --frames 5 --data-dir " + (dir / "data").string() + " --content " + dir.string());
    EXPECT_EQ(r.status, 1);
    // Services may warn about what the folder lacks; the error itself is one line of its own.
    const std::string message = "powderdash: content/scenes/Bad.json: object \"Cam\", component \"Camera\", field \"fieldOfView\": expected a number, got \"wide\"\n";
    // Must be fatal: with a shorter text the subtraction below would wrap around and substr would
    // throw.
    ASSERT_GE(r.err.size(), message.size());
    EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message) << r.err;
    // First and last occurrence coincide only if there is a single one; the check above has
    // already ruled out none.
    EXPECT_EQ(r.err.find("powderdash:"), r.err.rfind("powderdash:")) << "exactly one error message";

    // Overwrites the scene list with one that lacks its closing brace. The temporary stream closes
    // at the end of the statement, so the file is complete on disk before the program starts.
    std::ofstream(dir / "scenes.json") << R"({"scenes": ["Bad"])";
    const ProgramRun truncated = Powderdash("--headless --frames 5 --data-dir " + (dir / "data").string() + " --content " + dir.string());
    EXPECT_EQ(truncated.status, 1);
    EXPECT_NE(truncated.err.find("content/scenes.json: not valid JSON"), std::string::npos) << truncated.err;
}

TEST(CommandLine, ReplayAndRecordRoundTrip) {
    const auto dir = std::filesystem::temp_directory_path() / ("pd_cli_replay_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "in.json") << R"({"size": [540, 960], "events": [{"frame": 5, "pointer": "down", "x": 270, "y": 480},
        {"frame": 9, "pointer": "move", "x": 300, "y": 480}, {"frame": 12, "pointer": "up", "x": 300, "y": 480}, {"frame": 30, "key": "back"}]})";
    // 40 frames run past the last event, at frame 30, so the whole replay is played before the
    // program ends.
    const std::string common = " --headless --frames 40 --content " PD_FIXTURES "/cli --data-dir " + (dir / "data").string();
    ASSERT_EQ(Powderdash("--replay " + (dir / "in.json").string() + " --record " + (dir / "out.json").string() + common).status, 0);
    std::ifstream out(dir / "out.json");
    std::stringstream text;
    text << out.rdbuf();
    const std::string recorded = text.str();
    // The search is for exact fragments, so the recorder's spacing after the colon matters. The
    // key event is looked up by its key, not by its frame.
    for (const char* event : {"\"frame\": 5", "\"frame\": 9", "\"frame\": 12", "\"key\": \"back\""})
        EXPECT_NE(recorded.find(event), std::string::npos) << event << " in " << recorded;

    // Only the pointer value is wrong here, and the expected message counts events from 0.
    std::ofstream(dir / "bad.json") << R"({"events": [{"frame": 1, "pointer": "wiggle", "x": 0, "y": 0}]})";
    const ProgramRun bad = Powderdash("--replay " + (dir / "bad.json").string() + common);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("event 0, field \"pointer\": expected down, move or up"), std::string::npos) << bad.err;
}

}  // namespace
