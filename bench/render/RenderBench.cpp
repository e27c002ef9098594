// Frame cost of a 500-object slope: drawn offscreen at 1080 × 1920 (what a phone draws) and 540 × 960, and the
// headless render phase alone (visibility, particles, trails). `--showcase=PATH` instead writes a
// picture of the slope (add `--size=WxH`, `--at=Z`, `--camera=X,Y,Z,PITCH,YAW`).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <string>

#include "Showcase.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/platform/offscreen/OffscreenBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"

using namespace engine;

// Counts heap allocations, so the benchmark can show what a steady frame allocates.
static std::atomic<long> gAllocations{0};
// Replaces the global operator for the whole program, so allocations of the engine and the
// standard containers are counted too, while direct malloc calls are not. A request for zero bytes
// becomes one byte, because malloc(0) may return null, which would be taken for a failure here.
void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both forms of delete must end in free, because the memory came from malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Ties the offscreen GL context and the renderer to a scope. Callers must check ok before drawing;
// the destructor runs in either case, also after a failed Init.
struct Gpu {
    std::unique_ptr<OffscreenBackend> backend = std::make_unique<OffscreenBackend>();
    bool ok = false;
    Gpu(int w, int h, int samples = 4) {
        // Set before Init, which creates the drawing surface.
        backend->samples = samples;
        PlatformConfig c;
        c.width = w;
        c.height = h;
        ok = backend->Init(c);
        if (!ok) return;
        auto r = std::make_unique<GlRenderer>();
        ok = r->Init();
        // The RenderSystem takes ownership of the renderer only once its Init has succeeded;
        // otherwise it is destroyed here, with the backend still up.
        if (ok) RenderSystem::Get().SetBackend(std::move(r));
    }
    // The order matters: scene objects and assets go first, then the renderer, and the backend
    // last, because GL resources can only be released while their context exists.
    ~Gpu() {
        World::Get().Clear();
        Assets::Clear();
        RenderSystem::Get().SetBackend(nullptr);
        backend->Shutdown();
    }
};

void Start() {
    World::Get().Clear();
    Assets::Clear();  // cached templates pointed into the world just cleared
    Time::Reset();
    World::Get().AddSystem(&RenderSystem::Get());
}

// Arguments: width, height and multisampling of the frame (4 as screenshots use, 0 as a phone would
// start with). 1080 × 1920 is a phone's screen; 540 × 960 is the default window.
void BM_Frame500Objects(benchmark::State& state) {
    Gpu gpu(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    if (!gpu.ok) {
        state.SkipWithError(("no offscreen GL: " + gpu.backend->error()).c_str());
        return;
    }
    Start();
    auto scene = showcase::Build(500);
    float z = 0.0f;
    for (int i = 0; i < 10; ++i) World::Get().Frame(1.0 / 60.0), gpu.backend->Present();  // warm the GPU buffers
    // Taken after the warm-up, so loading and first-time buffer growth stay out of allocsPerFrame.
    const long before = gAllocations.load();
    for (auto _ : state) {
        // 10 units per second at 60 frames per second, about 0.167 a frame, so the ride starts
        // over after some 1200 frames.
        z += 10.0f / 60.0f;
        if (z > 200.0f) z = 0.0f;
        showcase::Follow(scene, z);
        World::Get().Frame(1.0 / 60.0);
        gpu.backend->Present();  // waits for the drawing
    }
    // A rate counter is divided by the elapsed time, so the iteration count becomes frames per
    // second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // 2400 allocations in 1200 frames would show as 2. The lower bound of 1 keeps the division
    // valid if no iteration ran.
    state.counters["allocsPerFrame"] = double(gAllocations.load() - before) / double(std::max<long>(1, long(state.iterations())));
    state.counters["objects"] = double(scene.objects);
    state.counters["drawCalls"] = double(RenderSystem::Get().drawCalls());
    state.counters["visible"] = double(RenderSystem::Get().visibleCount());
}
// Real time is used because waiting for the drawing takes little CPU time on this thread, and CPU
// time would make a frame look cheaper than it is.
BENCHMARK(BM_Frame500Objects)
    ->ArgNames({"w", "h", "msaa"})
    ->Args({1080, 1920, 4})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 4})
    ->Args({540, 960, 0})
    ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RenderPhaseHeadless500Objects(benchmark::State& state) {
    Start();
    // With no backend nothing is drawn, and Render is called directly instead of through
    // World::Frame, so other systems stay out of the measurement.
    RenderSystem::Get().SetBackend(nullptr);
    Screen::SetSize(1080, 1920);
    auto scene = showcase::Build(500);
    float z = 0.0f;
    // 120 frames carry the ride to z = 20 before counting starts, giving trails and particles a
    // chance to fill their buffers. The timed loop goes on from there.
    for (int i = 0; i < 120; ++i) showcase::Follow(scene, z += 10.0f / 60.0f), RenderSystem::Get().Render();
    const long before = gAllocations.load();
    for (auto _ : state) {
        z += 10.0f / 60.0f;
        if (z > 200.0f) z = 0.0f;
        showcase::Follow(scene, z);
        RenderSystem::Get().Render();
    }
    state.counters["allocsPerFrame"] = double(gAllocations.load() - before) / double(std::max<long>(1, long(state.iterations())));
    state.counters["visible"] = double(RenderSystem::Get().visibleCount());
    // There is no Gpu object here to clean up at the end of the scope, so it is done by hand.
    World::Get().Clear();
    Assets::Clear();
}
BENCHMARK(BM_RenderPhaseHeadless500Objects)->Unit(benchmark::kMicrosecond);

// Returns the exit code of the process. A null pose keeps the following camera; otherwise it holds
// x, y, z, pitch and yaw.
int Showcase(const std::string& path, int w, int h, float at, const float* pose) {
    Gpu gpu(w, h);
    if (!gpu.ok) {
        std::fprintf(stderr, "no offscreen GL: %s\n", gpu.backend->error().c_str());
        return 1;
    }
    Start();
    auto scene = showcase::Build(500);
    // One second of riding leads up to the picture so that the trail and spray have a history. For
    // at = 0 the first frame is at about -9.83 and the last exactly at 0.
    for (int i = 0; i < 60; ++i) {
        showcase::Follow(scene, at - float(59 - i) * 10.0f / 60.0f);  // riding at 10 units per second
        // Applied after Follow in each frame, because Follow sets both cameras again. The sky
        // camera takes over the new rotation but keeps the position Follow gave it.
        if (pose) {
            scene.main->transform()->SetPosition({pose[0], pose[1], pose[2]});
            scene.main->transform()->SetEulerAngles({pose[3], pose[4], 0});
            scene.sky->transform()->SetRotation(scene.main->transform()->rotation());
        }
        World::Get().Frame(1.0 / 60.0);
    }
    const bool ok = gpu.backend->SaveScreenshot(path);
    std::size_t vertices = 0;
    for (const auto& b : RenderSystem::Get().lastQueue().opaque) {
        // Vertices times instances: 36 vertices drawn 100 times count as 3600. The cast makes the
        // product size_t wide.
        vertices += std::size_t(b.vertexCount) * b.instanceCount;
        if (std::getenv("PD_SHOWCASE_VERBOSE")) std::printf("  %s: %u x %u\n", b.mesh->path.c_str(), b.vertexCount, b.instanceCount);
    }
    std::printf("main camera: %zu vertices in %zu opaque batches\n", vertices, RenderSystem::Get().lastQueue().opaque.size());
    std::printf("%s: %d objects, %d draw calls, %zu visible\n", path.c_str(), scene.objects, RenderSystem::Get().drawCalls(),
                RenderSystem::Get().visibleCount());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string showcase;
    int w = 540, h = 960;
    float at = 0.0f, pose[5] = {0, 0, 0, 0, 0};
    bool posed = false;
    for (int i = 1; i < argc; ++i) {
        // The number is the length of the prefix, so the rest of the argument is the value.
        // Arguments that match none of these prefixes are left for the benchmark library.
        if (std::strncmp(argv[i], "--showcase=", 11) == 0) showcase = argv[i] + 11;
        else if (std::strncmp(argv[i], "--size=", 7) == 0) std::sscanf(argv[i] + 7, "%dx%d", &w, &h);
        else if (std::strncmp(argv[i], "--at=", 5) == 0) at = std::strtof(argv[i] + 5, nullptr);
        else if (std::strncmp(argv[i], "--camera=", 9) == 0)
            posed = std::sscanf(argv[i] + 9, "%f,%f,%f,%f,%f", &pose[0], &pose[1], &pose[2], &pose[3], &pose[4]) == 5;
    }
    // An empty path runs the benchmarks, and the size and camera options then have no effect. The
    // pose counts only if all five numbers could be read.
    if (!showcase.empty()) return Showcase(showcase, w, h, at, posed ? pose : nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
