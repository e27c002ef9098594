// Launch of the real program to its interactive main menu, and the frames of the loads on the way
// into a level, run in this process through app::RunApp, headless, from an empty data folder, with
// the autopilot pressing through the menu. Counters (milliseconds of wall-clock time):
//   launch_ms          RunApp's start to the first frame in which the main menu takes input
//   engine_start_ms    RunApp's start to the first frame (engine services, the start-up scene built)
//   startup_frames_ms  the frames of the start-up scene until the menu is active
//   menu_load_worst_ms the longest frame while the start-up scene loads the menu
//   level_load_worst_ms the longest frame while the menu's handler loads the level
// Budgets: 300 ms to the menu; no frame of a loading screen above 33 ms (30 ms of work).
// The same launch in a window, from exec, phase by phase (SDL, the GL library, services, frames):
// bench/peer/run-peer-table --launch, which reads the launch timeline our log writes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "autopilot/Autopilot.h"
#include "character/SwipeControls.h"
#include "engine/core/SceneManager.h"
#include "run/Game.h"
#include "run/LoadingHandler.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One launch: the phases as the bot's steps see them, one step before each frame takes input.
struct Launch {
    double launch = 0, engineStart = 0, startupFrames = 0, menuLoadWorst = 0, levelLoadWorst = 0;
    bool reachedMenu = false, reachedLevel = false;
};

Launch RunOnce(const std::filesystem::path& dataDir) {
    std::filesystem::remove_all(dataDir);
    Launch l;
    const Clock::time_point begin = Clock::now();
    Clock::time_point last = begin, firstFrame{};
    std::string previousScene;
    bool levelLoading = false;
    autopilot::Autopilot::stepObserver = [&](long frame) {
        const Clock::time_point now = Clock::now();
        const double frameMs = Ms(now - last);
        last = now;
        const auto& scenes = engine::SceneManager::Get();
        const std::string scene = scenes.activeSceneName();
        if (frame == 1) {
            firstFrame = now;
            l.engineStart = Ms(now - begin);
        } else if (previousScene == "Startup") {
            l.menuLoadWorst = std::max(l.menuLoadWorst, frameMs);
        } else if (levelLoading) {
            l.levelLoadWorst = std::max(l.levelLoadWorst, frameMs);
        }
        // The menu takes input from the frame after its own first frame ran.
        if (!l.reachedMenu && scene == "MainMenu" && previousScene == "MainMenu") {
            l.reachedMenu = true;
            l.launch = Ms(now - begin);
            l.startupFrames = Ms(now - firstFrame);
        }
        if (scene == "MainMenu")
            if (const auto* handler = game::Game::_loadingHandler.Get()) levelLoading = handler->loadingLevel() >= 0;
        if (scene != "MainMenu" && previousScene == "MainMenu") {
            l.reachedLevel = true;
            levelLoading = false;
        }
        previousScene = scene;
    };
    game::SwipeControls::ResetFlags();
    app::Options o;
    o.headless = true;
    o.autopilot = true;
    o.contentDir = PD_CONTENT;
    o.dataDir = dataDir.string();
    o.frames = 400;
    const int status = app::RunApp(o);
    autopilot::Autopilot::stepObserver = nullptr;
    if (status != 0) l.reachedMenu = false;
    return l;
}

void BM_LaunchToMainMenu(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / ("pd_bench_launch_" + std::to_string(::getpid()));
    std::vector<double> launch, engine, frames, menuWorst, levelWorst;
    for (auto _ : state) {
        const Launch l = RunOnce(dataDir);
        if (!l.reachedMenu || !l.reachedLevel) {
            state.SkipWithError("the program did not reach the main menu and a level");
            break;
        }
        launch.push_back(l.launch);
        engine.push_back(l.engineStart);
        frames.push_back(l.startupFrames);
        menuWorst.push_back(l.menuLoadWorst);
        levelWorst.push_back(l.levelLoadWorst);
        state.SetIterationTime(l.launch / 1000.0);
    }
    std::filesystem::remove_all(dataDir);
    state.counters["launch_ms"] = Median(launch);
    state.counters["engine_start_ms"] = Median(engine);
    state.counters["startup_frames_ms"] = Median(frames);
    state.counters["menu_load_worst_ms"] = Median(menuWorst);
    state.counters["level_load_worst_ms"] = Median(levelWorst);
    state.counters["budget_ratio"] = Median(launch) / 300.0;
}

}  // namespace

BENCHMARK(BM_LaunchToMainMenu)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
