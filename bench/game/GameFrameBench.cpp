// Frames of the real program, headless with the autopilot playing, run in this process through
// app::RunApp: the median frame (the time from one frame's start to the next's, the bot's own
// step included), the 90th percentile, and the resident memory at the end. The level is played a
// while first, so that loading and the start are not measured.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/App.h"
#include "autopilot/Autopilot.h"
#include "character/SwipeControls.h"
#include "engine/core/ContentError.h"
#include "engine/platform/FileSystem.h"

namespace {

constexpr long kWarmUpFrames = 600;

bool Listed(const std::string& scene) {
    std::ifstream in(PD_CONTENT "/scenes.json");
    const engine::json list = engine::json::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("scenes")) return false;
    return std::find(list["scenes"].begin(), list["scenes"].end(), scene) != list["scenes"].end();
}

void BM_AutopilotFrame(benchmark::State& state, const std::string& scene) {
    if (!Listed(scene)) {
        state.SkipWithError((scene + " is not in content/scenes.json").c_str());
        return;
    }
    const long measured = state.range(0);
    const auto dataDir = std::filesystem::temp_directory_path() / ("pd_bench_game_" + std::to_string(::getpid()));
    std::vector<double> frames;
    frames.reserve(static_cast<std::size_t>(measured));
    std::size_t resident = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dataDir);
        frames.clear();
        std::chrono::steady_clock::time_point last;
        autopilot::Autopilot::stepObserver = [&](long frame) {
            const auto now = std::chrono::steady_clock::now();
            if (frame > kWarmUpFrames + 1) frames.push_back(std::chrono::duration<double>(now - last).count());
            last = now;
        };
        game::SwipeControls::ResetFlags();
        app::Options o;
        o.headless = true;
        o.autopilot = true;
        o.contentDir = PD_CONTENT;
        o.dataDir = dataDir.string();
        o.scene = scene;
        o.frames = kWarmUpFrames + measured + 1;
        if (app::RunApp(o) != 0) state.SkipWithError("the program failed");
        resident = engine::fs::ResidentBytes();
        autopilot::Autopilot::stepObserver = nullptr;
        std::sort(frames.begin(), frames.end());
        if (frames.empty()) continue;
        state.SetIterationTime(frames[frames.size() / 2]);
    }
    std::filesystem::remove_all(dataDir);
    if (frames.empty()) return;
    state.counters["median_us"] = frames[frames.size() / 2] * 1e6;
    state.counters["p90_us"] = frames[frames.size() * 9 / 10] * 1e6;
    state.counters["budget_ratio"] = frames[frames.size() / 2] * 1e6 / 50.0;  // 50 µs median budget
    state.counters["resident_MiB"] = static_cast<double>(resident) / (1 << 20);
}

}  // namespace

BENCHMARK_CAPTURE(BM_AutopilotFrame, Endless, std::string("Endless"))->Arg(3600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AutopilotFrame, Practice, std::string("Practice"))->Arg(3600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
