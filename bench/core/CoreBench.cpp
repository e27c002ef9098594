// Engine core costs: the frame overhead of many behaviours, copying a template, loading a big scene,
// destroying many objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Does a single float addition per update, so the frame benchmark measures the engine's cost of
// reaching a behaviour and hardly any work inside it.
class Ticker : public Behaviour {
public:
    // The scene written further down sets this field by the name "rate", so the two strings must
    // stay the same.
    static void Describe(Schema<Ticker>& s) { s.Field("rate", &Ticker::rate); }
    float rate = 1.0f;
    float value = 0.0f;
    void Update() override { value += rate; }
};
REGISTER_BEHAVIOUR(Ticker);

// Called at the start and the end of the benchmarks, so that one benchmark's objects do not add to
// the next one's times.
void Fresh() {
    Log::SetEchoToStderr(false);
    World::Get().Clear();
    Assets::Clear();
}

void BM_FrameWith10000Behaviours(benchmark::State& state) {
    Fresh();
    for (int i = 0; i < 10000; ++i) GameObject::Create("t")->AddComponent<Ticker>();
    // One untimed frame first, so that work done once for newly added behaviours stays out of the
    // measurement.
    World::Get().Frame(1.0 / 60.0);
    for (auto _ : state) World::Get().Frame(1.0 / 60.0);
    state.counters["behaviours"] = 10000;
    // kIsRate divides the total number of updates by the elapsed time and kInvert flips the result
    // into time per update. A frame of 200 µs, for example, gives 20 ns per behaviour.
    state.counters["time_per_behaviour"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                            benchmark::Counter::kIs1000);
    Fresh();
}
BENCHMARK(BM_FrameWith10000Behaviours)->Unit(benchmark::kMicrosecond);

void BM_Instantiate100ObjectTemplate(benchmark::State& state) {
    Fresh();
    // Ten groups of nine parts under one root, like a level piece.
    GameObject* proto = GameObject::Create("proto");
    Transform* group = proto->transform();
    for (int i = 0; i < 99; ++i) {
        // Every tenth part (0, 10, up to 90) hangs from the root and becomes the parent of those
        // after it. The last group gets parts 91 to 98, and with the root that makes 100 objects.
        GameObject* part = GameObject::Create("part" + std::to_string(i), i % 10 == 0 ? proto->transform() : group);
        if (i % 10 == 0) group = part->transform();
        part->AddComponent<Ticker>()->rate = static_cast<float>(i);
    }
    proto->SetActive(false);
    for (auto _ : state) {
        GameObject* copy = Instantiate(proto);
        benchmark::DoNotOptimize(copy);
        // Removing the copy happens off the clock, so only Instantiate is timed and copies do not
        // pile up between iterations.
        state.PauseTiming();
        Destroy(copy);
        World::Get().Frame(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["objects"] = 100;
    Fresh();
}
BENCHMARK(BM_Instantiate100ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_Load2000ObjectScene(benchmark::State& state) {
    Fresh();
    const auto dir = std::filesystem::temp_directory_path() / "pd_bench_scene";
    std::filesystem::create_directories(dir / "scenes");
    // The temporary stream closes at the end of this statement, so the list is on disk before
    // anything reads it.
    std::ofstream(dir / "scenes.json") << R"({"scenes": ["Big"]})";
    {
        // The enclosing block closes the stream, and so flushes the file, before the scene is
        // loaded.
        std::ofstream scene(dir / "scenes/Big.json");
        scene << R"({"objects": [)";
        // 200 groups with nine children each make 2000 objects, 1800 of them with a Ticker. The
        // comma goes before every entry but the first, since JSON allows none after the last.
        for (int i = 0; i < 200; ++i) {
            scene << (i ? "," : "") << R"({"name": "Group)" << i << R"(", "position": [0, 0, )" << i << R"(], "children": [)";
            for (int k = 0; k < 9; ++k)
                scene << (k ? "," : "") << R"({"name": "Item)" << k << R"(", "position": [)" << k
                      << R"(, 0, 0], "components": [{"type": "Ticker", "fields": {"rate": 2.5}}]})";
            scene << "]}";
        }
        scene << "]}";
    }
    // The root has to point at the generated folder before the scene list and the scene are asked
    // for.
    Assets::SetContentRoot(dir.string());
    SceneBuild::RegisterTemplateLoader();
    SceneManager::Get().LoadSceneList();
    for (auto _ : state) SceneManager::Get().LoadSceneNow("Big");
    // Read from the world after the last load and not written as a constant, so it shows what was
    // really built.
    state.counters["objects"] = static_cast<double>(World::Get().liveObjectCount());
    Fresh();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Load2000ObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace

// Destroying N objects that each carry a behaviour and a renderer, one Destroy call each, as a
// level of 100,000 pieces does when it ends: the time per object must not grow with N.
void BM_DestroyObjectsOneByOne(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Destroying uses the objects up, so each iteration builds a new set with the clock
        // stopped.
        state.PauseTiming();
        Fresh();
        std::vector<GameObject*> objects;
        objects.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            GameObject* go = GameObject::Create("piece");
            go->AddComponent<Ticker>();
            go->AddComponent<MeshRenderer>();
            objects.push_back(go);
        }
        World::Get().Frame(1.0 / 60.0);
        state.ResumeTiming();
        for (GameObject* go : objects) Destroy(go);
        // This frame is timed too, so work that Destroy leaves for the end of a frame is counted.
        World::Get().Frame(1.0 / 60.0);
    }
    // Gives Complexity() the size to fit against. From 10,000 to 100,000 objects, linear cost
    // means about ten times the time, and quadratic cost about a hundred.
    state.SetComplexityN(n);
    Fresh();
}
BENCHMARK(BM_DestroyObjectsOneByOne)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
