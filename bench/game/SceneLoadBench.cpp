// Loading a level scene at once (SceneManager::LoadSceneNow: the file read and parsed, every object
// built, the templates and assets it names loaded, references wired), headless, in this process.
// "cold" starts each load from a fresh engine, so templates and assets are read too, as on the first
// visit of a level; "warm" loads the scene again over itself with them cached, as a restart does
// (the old scene's teardown included). The scene is the heaviest one, Endless, unless
// PD_BENCH_SCENE names another. Milliseconds of wall-clock time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/EngineSession.h"
#include "engine/core/SceneManager.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string SceneName() {
    const char* named = std::getenv("PD_BENCH_SCENE");
    return named && *named ? named : "Endless";
}

app::EngineSetup Setup(const std::filesystem::path& dataDir) {
    app::EngineSetup setup;
    setup.contentRoot = PD_CONTENT;
    setup.dataDir = dataDir.string();
    return setup;
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall-clock time is the iteration's time; the loading thread's own CPU time is kept apart, since
// the music renders on workers beside the start and competes for the cores.
void TimeLoad(benchmark::State& state, const std::string& scene, double& cpuSeconds) {
    const double cpuBegin = ThreadCpuSeconds();
    const auto begin = Clock::now();
    engine::SceneManager::Get().LoadSceneNow(scene);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    cpuSeconds += ThreadCpuSeconds() - cpuBegin;
}

void BM_LoadScene(benchmark::State& state, bool cold) {
    const auto dataDir = std::filesystem::temp_directory_path() / ("pd_bench_scene_load_" + std::to_string(::getpid()));
    const std::string scene = SceneName();
    std::filesystem::remove_all(dataDir);
    app::StartEngine(Setup(dataDir));
    if (!cold) engine::SceneManager::Get().LoadSceneNow(scene);
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        if (cold) {
            app::StopEngine();
            app::StartEngine(Setup(dataDir));
        }
        TimeLoad(state, scene, cpuSeconds);
    }
    state.counters["load_thread_cpu_ms"] = cpuSeconds * 1000.0 / static_cast<double>(state.iterations());
    app::StopEngine();
    std::filesystem::remove_all(dataDir);
    state.SetLabel(scene);
}

}  // namespace

BENCHMARK_CAPTURE(BM_LoadScene, cold, true)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, warm, false)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
