// The real program given what a hostile user or a damaged phone hands it: content, locales,
// replays and settings that are broken in the ways that used to abort or hang it, odd command
// lines and outputs that cannot be written. Every row ends with the exit status and message it
// should, and in a sanitizer build with no report (any report ends the program with an error).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct HostileRun {
    int status;
    std::string err;
};

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Replaces the first occurrence of `from` in a file.
void Patch(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadWhole(path);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    text.replace(at, from.size(), to);
    WriteText(path, text);
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Row {
    const char* name;
    // Prepares the copy of the content, the data folder and the work folder of the run.
    std::function<void(const fs::path& content, const fs::path& data, const fs::path& work)> prepare;
    std::string args;  // {work} stands for the work folder
    int status;
    std::string message;  // on standard error, or in the log file when it starts with "log:"
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class HostileInput : public ::testing::TestWithParam<Row> {
protected:
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("pd_hostile_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root / "work");
        fs::create_directories(root / "data");
        fs::copy(PD_CONTENT, root / "content", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }

    HostileRun Powderdash(std::string args) {
        for (auto at = args.find("{work}"); at != std::string::npos; at = args.find("{work}"))
            args.replace(at, 6, (root / "work").string());
        const fs::path errFile = root / "stderr.txt";
        // A hang is a failure too: the run is stopped after a minute.
        const std::string cmd = "timeout -s KILL 60 " + std::string(PD_POWDERDASH) + " --headless --frames 30 --content " +
                                (root / "content").string() + " --data-dir " + (root / "data").string() + " " + args +
                                " >/dev/null 2>" + errFile.string();
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWhole(errFile)};
    }
    static inline int counter = 0;
};

TEST_P(HostileInput, EndsWithItsStatusAndMessage) {
    const Row& row = GetParam();
    row.prepare(root / "content", root / "data", root / "work");
    const HostileRun r = Powderdash(row.args);
    EXPECT_EQ(r.status, row.status) << r.err;
    if (row.message.rfind("log:", 0) == 0) {
        const std::string log = ReadWhole(root / "data" / "powderdash.log");
        EXPECT_NE(log.find(row.message.substr(4)), std::string::npos) << log;
    } else {
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    }
    // Whatever a trace holds, each of its lines is JSON.
    if (fs::exists(root / "work" / "trace.jsonl")) {
        std::ifstream in(root / "work" / "trace.jsonl");
        int lines = 0;
        for (std::string line; std::getline(in, line); ++lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        EXPECT_GT(lines, 0);
    }
}

auto Nothing = [](const fs::path&, const fs::path&, const fs::path&) {};

const Row kRows[] = {
    {"NumberOutOfRangeInAScene",
     [](const fs::path& c, const fs::path&, const fs::path&) { Patch(c / "scenes/Tutorial.json", "0.86", "1e999"); },
     "--scene Tutorial", 1, "content/scenes/Tutorial.json: not a readable number"},
    {"NumberOutOfRangeInALocale",
     [](const fs::path& c, const fs::path&, const fs::path&) { Patch(c / "locales/de.json", "{", "{\"n\": 1e999, "); },
     "", 0, "log:content/locales/de.json: not a readable number"},
    {"NumberOutOfRangeInAReplay",
     [](const fs::path&, const fs::path&, const fs::path& w) { WriteText(w / "in.json", R"({"events": [{"frame": 1e999}]})"); },
     "--replay {work}/in.json", 1, "in.json: not a readable number"},
    {"NumberWhereASpriteShapeIsRead",
     [](const fs::path& c, const fs::path&, const fs::path&) { Patch(c / "assets/sprites/RoundedButton.json", "\"roundedRect\"", "0"); },
     "--scene Tutorial", 1, "content/assets/sprites/RoundedButton.json: field \"shape\""},
    {"NumberWhereTheDefaultLocaleIsRead",
     [](const fs::path& c, const fs::path&, const fs::path&) { Patch(c / "locales/index.json", "\"en\"", "5"); },
     "", 0, "log:content/locales/index.json: field \"default\""},
    {"NestingDeepInATemplate",
     [](const fs::path& c, const fs::path&, const fs::path&) { Patch(c / "templates/HUD.json", "{", "{\"deep\": " + Nested(100000) + ", "); },
     "--scene Tutorial", 1, "content/templates/HUD.json: nested deeper than"},
    {"NestingDeepInAReplay",
     [](const fs::path&, const fs::path&, const fs::path& w) { WriteText(w / "in.json", "{\"events\": " + Nested(100000) + "}"); },
     "--replay {work}/in.json", 1, "in.json: nested deeper than"},
    {"TraceOfAGarbageSettingsFile",
     [](const fs::path&, const fs::path& d, const fs::path&) { WriteText(d / "settings.json", "{\"entries\": \xff\xfe garbage"); },
     "--trace {work}/trace.jsonl", 0, "log:settings.json.corrupt"},
    {"TraceOfALocaleWithAnInvalidByte",
     [](const fs::path& c, const fs::path&, const fs::path&) { Patch(c / "locales/fr.json", "\"", "\"\xff"); },
     "--trace {work}/trace.jsonl", 0, "log:content/locales/fr.json: not valid JSON"},
    {"SceneIndexBeyondAnInt", Nothing, "--scene 99999999999", 2, "usage: powderdash"},
    {"SettingsFileIsAFifo",
     [](const fs::path&, const fs::path& d, const fs::path&) { ASSERT_EQ(::mkfifo((d / "settings.json").c_str(), 0600), 0); },
     "", 0, "log:is not a regular file"},
    {"LevelsCompletedAtTheLargestInt",
     [](const fs::path&, const fs::path& d, const fs::path&) {
         WriteText(d / "settings.json", R"({"version": 1, "entries": {"LevelsCompleted": {"int": 2147483647}}})");
     },
     "--scene Tutorial", 0, ""},
    {"RecordingIntoAMissingFolder", Nothing, "--record {work}/missing/out.json", 1, "cannot write the recording file"},
    {"AudioCaptureIntoAMissingFolder", Nothing, "--capture-audio {work}/missing/mix.wav", 1, "cannot write the audio capture file"},
    {"SafeAreaOffTheScreen", Nothing, "--size 540x960 --safe-area 1000,2000,500,500", 0, "log:lies outside the 540 x 960 screen"},
};

INSTANTIATE_TEST_SUITE_P(Rows, HostileInput, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
