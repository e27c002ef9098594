#pragma once
// Autopilot runs of the real program in this process: a copy of the shipped content in a folder of
// the test's own (pid in the name), app::RunApp with the bot on, and the frame trace read back.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/App.h"
#include "app/EngineSession.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"

namespace autopilottest {

// The sanitizers run the game several times slower. A sweep that measures how well the bot plays
// (many seeds, many minutes) checks no more memory there than the shorter runs do, so it runs in
// the release build only.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif
inline constexpr const char* kReleaseOnlySweep = "a sweep of the bot's play, run in the release build; the sanitizers see the same code in the shorter runs";

using engine::json;

struct RunFolder {
    std::filesystem::path root;
    explicit RunFolder(const std::string& name) {
        root = std::filesystem::temp_directory_path() / ("pd_autopilot_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::filesystem::copy(PD_CONTENT, root / "content", std::filesystem::copy_options::recursive);
    }
    ~RunFolder() { std::filesystem::remove_all(root); }
    std::string content() const { return (root / "content").string(); }
    json ReadScene(const std::string& name) const {
        std::ifstream in(root / "content/scenes" / (name + ".json"));
        return json::parse(in);
    }
    void WriteScene(const json& scene) const {
        std::ofstream(root / "content/scenes" / (scene["name"].get<std::string>() + ".json")) << scene.dump(1);
    }
    void ListScenes(const std::vector<std::string>& names) const { std::ofstream(root / "content/scenes.json") << json{{"scenes", names}}.dump(); }
};

inline std::vector<json> ReadTraceLines(const std::string& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// The run's statics outlive a run; a program starts without them.
inline void FreshProcessState() { app::ResetRunState(); }

// Runs the scene headless with the autopilot for `frames` frames and returns the trace.
inline std::vector<json> RunWithAutopilot(const RunFolder& folder, const std::string& scene, long frames, float crashAfter = -1.0f,
                                          const std::string& record = "", unsigned long long seed = 1, bool badTricks = false) {
    app::Options o;
    o.headless = true;
    o.autopilot = true;
    o.autopilotCrashAfter = crashAfter;
    o.autopilotBadTricks = badTricks;
    o.contentDir = folder.content();
    // Every run starts from an empty data folder: the coin total is kept between runs.
    static int runs = 0;
    o.dataDir = (folder.root / ("data_" + scene + "_" + std::to_string(++runs))).string();
    o.scene = scene;
    o.frames = frames;
    o.seed = seed;
    o.record = record;
    o.trace = (folder.root / ("trace_" + scene + ".jsonl")).string();
    FreshProcessState();
    EXPECT_EQ(app::RunApp(o), 0);
    return ReadTraceLines(o.trace);
}

// Error and warning lines of the whole run, as "frame: text".
inline std::vector<std::string> BadLogLines(const std::vector<json>& trace) {
    std::vector<std::string> bad;
    for (const json& line : trace)
        for (const auto& entry : line["log"])
            if (entry["level"] == "error" || entry["level"] == "warning")
                bad.push_back(std::to_string(line["frame"].get<long>()) + ": " + entry["text"].get<std::string>());
    return bad;
}

inline bool Airborne(const json& line) { return line.contains("player") && line["player"].is_object() && !line["player"]["grounded"].get<bool>(); }

// The first frame (index into the trace) at which the run was over, or −1.
inline long GameOverIndex(const std::vector<json>& trace) {
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i].value("isGameOver", false)) return static_cast<long>(i);
    return -1;
}

}  // namespace autopilottest
