// Frames of the real program, headless with the autopilot playing, run in this process through
// app::RunApp. A frame is the time from one bot step's start to the next's; the bot's own step is
// timed apart, and the game's frame is the rest. Counters: the game's median, 90th and 99th
// percentile and worst frame, the bot's median step, heap allocations per frame (the game's and the
// bot's, counted by this program's operator new on the main thread only, so workers beside it are
// not charged to frames), the share of frames without any and the most in one frame, and the
// resident memory at the end, and the longest of the frames left out (first_frame_ms: the level's
// first frame, where the room for play is made). Every frame of play after the level's load is measured: the
// level is loaded before the first frame, and only that first frame, where every loaded
// behaviour's Start builds the level (its pools, trick segments and bindings), is left out. The
// first spawns, pickups, effects, tricks and settings saves of the run are all measured. PD_BENCH_FRAME_TIMES_DIR=DIR
// writes the game's frame times (µs, one a line, in frame order) to DIR/frame-times-SCENE.txt for
// the frame-time plot (bench/game/run-frame-plot). PD_BENCH_ALLOC_STACKS=FILE writes the call stack
// of every allocation the game makes in a measured frame (the first few thousand) to FILE, each
// tagged with its frame. PD_BENCH_ALLOCS_PER_FRAME=FILE writes the game's allocation count of each
// measured frame, one a line, in frame order. PD_BENCH_SEED=N plays with that seed instead of the
// program's own, to check that other runs of the course hold the same figures.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "CountingAllocator.h"
#include "app/App.h"
#include "autopilot/Autopilot.h"
#include "character/SwipeControls.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace {

// The first frame of the loaded scene: the last step of its load.
constexpr long kWarmUpFrames = 1;

bool Listed(const std::string& scene) {
    std::ifstream in(PD_CONTENT "/scenes.json");
    const engine::json list = engine::json::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("scenes")) return false;
    return std::find(list["scenes"].begin(), list["scenes"].end(), scene) != list["scenes"].end();
}

double At(const std::vector<double>& sorted, double fraction) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(static_cast<double>(sorted.size()) * fraction))];
}

void BM_AutopilotFrame(benchmark::State& state, const std::string& scene) {
    if (!Listed(scene)) {
        state.SkipWithError((scene + " is not in content/scenes.json").c_str());
        return;
    }
    const long measured = state.range(0);
    const auto dataDir = std::filesystem::temp_directory_path() / ("pd_bench_game_" + std::to_string(::getpid()));
    std::vector<double> game, bot;
    game.reserve(static_cast<std::size_t>(measured) + 2);
    bot.reserve(static_cast<std::size_t>(measured) + 2);
    unsigned long long gameAllocations = 0, botAllocations = 0;
    std::vector<unsigned long long> perFrame;  // the game's allocations, frame by frame
    perFrame.reserve(static_cast<std::size_t>(measured) + 2);
    std::size_t resident = 0;
    double firstFrame = 0;  // the longest frame left out: the level's first, where room is made
    for (auto _ : state) {
        std::filesystem::remove_all(dataDir);
        game.clear();
        bot.clear();
        gameAllocations = botAllocations = 0;
        firstFrame = 0;
        perFrame.clear();
        using Clock = std::chrono::steady_clock;
        Clock::time_point stepStart{}, stepEnd{};
        unsigned long long startCount = 0, endCount = 0;
        auto measuring = [](long frame) { return frame > kWarmUpFrames + 1; };
        const char* stacksPath = std::getenv("PD_BENCH_ALLOC_STACKS");
        const bool stacks = stacksPath && *stacksPath;
        autopilot::Autopilot::stepObserver = [&](long frame) {
            const auto now = Clock::now();
            const unsigned long long count = bench::ThreadAllocationCount();
            if (stacks) bench::RecordAllocationStacks(false);
            if (!measuring(frame) && stepEnd != Clock::time_point{}) firstFrame = std::max(firstFrame, std::chrono::duration<double>(now - stepEnd).count());
            if (measuring(frame)) {
                game.push_back(std::chrono::duration<double>(now - stepEnd).count());
                gameAllocations += count - endCount;
                perFrame.push_back(count - endCount);
            }
            stepStart = Clock::now();
            startCount = bench::ThreadAllocationCount();
        };
        autopilot::Autopilot::stepEndObserver = [&](long frame) {
            const unsigned long long count = bench::ThreadAllocationCount();
            const auto now = Clock::now();
            if (measuring(frame + 1)) {
                bot.push_back(std::chrono::duration<double>(now - stepStart).count());
                botAllocations += count - startCount;
            }
            if (stacks && measuring(frame + 1) && frame + 1 < kWarmUpFrames + measured) bench::RecordAllocationStacks(true, frame + 1);
            endCount = bench::ThreadAllocationCount();
            stepEnd = Clock::now();
        };
        game::SwipeControls::ResetFlags();
        app::Options o;
        o.headless = true;
        o.autopilot = true;
        o.contentDir = PD_CONTENT;
        o.dataDir = dataDir.string();
        o.scene = scene;
        if (const char* seed = std::getenv("PD_BENCH_SEED"); seed && *seed) o.seed = std::strtoull(seed, nullptr, 10);
        o.frames = kWarmUpFrames + measured + 1;
        // As the program's own main: the log's in-memory capture is for tests only.
        engine::Log::SetCapture(false);
        if (app::RunApp(o) != 0) state.SkipWithError("the program failed");
        resident = engine::fs::ResidentBytes();
        autopilot::Autopilot::stepObserver = nullptr;
        autopilot::Autopilot::stepEndObserver = nullptr;
        if (stacks) {
            bench::RecordAllocationStacks(false);
            if (std::FILE* f = std::fopen(stacksPath, "w")) {
                bench::WriteAllocationStacks(f);
                std::fclose(f);
            }
        }
        if (const char* path = std::getenv("PD_BENCH_ALLOCS_PER_FRAME"); path && *path) {
            if (std::FILE* f = std::fopen(path, "w")) {
                for (unsigned long long c : perFrame) std::fprintf(f, "%llu\n", c);
                std::fclose(f);
            }
        }
        if (game.empty()) continue;
        if (const char* dir = std::getenv("PD_BENCH_FRAME_TIMES_DIR"); dir && *dir) {
            const auto path = std::filesystem::path(dir) / ("frame-times-" + scene + ".txt");
            if (std::FILE* f = std::fopen(path.c_str(), "w")) {
                for (double t : game) std::fprintf(f, "%.3f\n", t * 1e6);
                std::fclose(f);
            }
        }
        std::sort(game.begin(), game.end());
        std::sort(bot.begin(), bot.end());
        state.SetIterationTime(At(game, 0.5));
    }
    std::filesystem::remove_all(dataDir);
    if (game.empty()) return;
    const double frames = static_cast<double>(game.size());
    state.counters["median_us"] = At(game, 0.5) * 1e6;
    state.counters["p90_us"] = At(game, 0.9) * 1e6;
    state.counters["p99_us"] = At(game, 0.99) * 1e6;
    state.counters["worst_us"] = game.back() * 1e6;
    state.counters["bot_median_us"] = bot.empty() ? 0.0 : At(bot, 0.5) * 1e6;
    state.counters["allocs_per_frame"] = static_cast<double>(gameAllocations) / frames;
    state.counters["bot_allocs_per_frame"] = static_cast<double>(botAllocations) / frames;
    // Every measured frame is a steady one: the target is 0 in all of them, so the worst frame and
    // the share of frames without any say how far off it is.
    std::vector<unsigned long long> sortedCounts = perFrame;
    std::sort(sortedCounts.begin(), sortedCounts.end());
    state.counters["allocs_median_frame"] = sortedCounts.empty() ? 0.0 : static_cast<double>(sortedCounts[sortedCounts.size() / 2]);
    state.counters["allocs_worst_frame"] = sortedCounts.empty() ? 0.0 : static_cast<double>(sortedCounts.back());
    state.counters["alloc_free_frames_pct"] =
        100.0 * static_cast<double>(std::count(perFrame.begin(), perFrame.end(), 0ull)) / static_cast<double>(std::max<std::size_t>(perFrame.size(), 1));
    state.counters["budget_ratio"] = At(game, 0.5) * 1e6 / 50.0;  // 50 µs median budget
    state.counters["resident_MiB"] = static_cast<double>(resident) / (1 << 20);
    state.counters["first_frame_ms"] = firstFrame * 1e3;  // 30 ms budget
}

}  // namespace

BENCHMARK_CAPTURE(BM_AutopilotFrame, Endless, std::string("Endless"))->Arg(3600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AutopilotFrame, Tutorial, std::string("Tutorial"))->Arg(3600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The heaviest authored level: the longest, with the most segments and moving obstacles.
BENCHMARK_CAPTURE(BM_AutopilotFrame, MoonlitDescent, std::string("MoonlitDescent"))->Arg(3600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
