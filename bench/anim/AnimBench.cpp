// Per-frame cost of the rider's animator, the camera rig and a playing timeline, with the heap
// allocations each frame makes once warmed up (the budget is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/anim/Animator.h"
#include "engine/camrig/CameraBrain.h"
#include "engine/camrig/ImpulseSource.h"
#include "engine/camrig/OrbitalCamera.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/timeline/Director.h"

namespace {
// Counts calls to the replaced operator new from anywhere in the program, hence atomic. The total
// also holds set-up and library allocations, so only the difference between two readings means
// anything.
std::atomic<long> allocations{0};
}

// Out of line, so the compiler never pairs an inlined free with a new expression.
[[gnu::noinline]] void* operator new(std::size_t size) {
    // Counted before malloc runs, so a request that fails is counted too. Array new is covered as
    // well, because its default form calls this one.
    ++allocations;
    // malloc(0) may return null, while new must return a usable pointer even for size zero, so an
    // empty request asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both deletes are replaced along with new, since memory taken from malloc has to go back through
// free.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

// Builds a skeleton of 19 named objects and returns its root: seven for the body, board and hat,
// and six for each side. Arms hang from the chest and legs from the hips.
GameObject* Rider() {
    GameObject* model = GameObject::Create("Model");
    auto add = [](const char* name, GameObject* parent) { return GameObject::Create(name, parent->transform()); };
    add("Board", model);
    GameObject* hips = add("Hips", model);
    GameObject* chest = add("Chest", add("Spine", hips));
    add("HAT", add("Head", chest));
    for (const char* s : {"_L", "_R"}) {
        const std::string side = s;
        // Read from the inside out: the upper arm is created under the chest, the lower arm under
        // it, and the hand last. Each temporary string lives until the whole statement ends, so
        // its c_str() stays valid during the calls.
        add(("Hand" + side).c_str(), add(("LowerArm" + side).c_str(), add(("UpperArm" + side).c_str(), chest)));
        add(("Foot" + side).c_str(), add(("LowerLeg" + side).c_str(), add(("UpperLeg" + side).c_str(), hips)));
    }
    return model;
}

// World and Assets are shared by the whole process, and the library may run a benchmark function
// several times while it settles on an iteration count. Clearing both first gives every run the
// same start.
void Fresh() {
    World::Get().Clear();
    Assets::Clear();
    Assets::SetContentRoot(PD_CONTENT_DIR);
    Log::SetEchoToStderr(false);
}

// One iteration is one frame, so kAvgIterations turns the difference into a per-frame figure: 300
// allocations over 1000 iterations show as 0.3. The earlier reading must be taken after the
// warm-up, or first-time growth is charged to the frames.
void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}

// The rider riding and steering, with the state machine going round Ride → Jump → Air → Ride.
void BM_RiderAnimatorFrame(benchmark::State& state) {
    Fresh();
    Animator* a = Rider()->AddComponent<Animator>();
    a->controller = Assets::Load<AnimatorController>("assets/anim/Rider.json");
    long frame = 0;
    auto step = [&] {
        a->SetFloat("Horizontal", std::sin(static_cast<float>(frame) * 0.05f));
        // In each cycle of 120 frames (2 s), frames 0 to 40 are off the ground and 41 to 119 are
        // on it. The trigger below fires on frame 0 of the cycle, together with leaving the
        // ground.
        a->SetBool("IsGrounded", frame % 120 > 40);
        if (frame % 120 == 0) a->SetTrigger("Jump");
        a->Evaluate(1.0f / 60.0f);
        ++frame;
    };
    // Ten seconds of frames, or five whole jump cycles, run before the count is read. The frame
    // number carries on into the timed loop, so the pattern does not restart there.
    for (int i = 0; i < 600; ++i) step();
    const long before = allocations;
    for (auto _ : state) step();
    ReportAllocations(state, before);
}
BENCHMARK(BM_RiderAnimatorFrame);

// Follow camera and orbiting camera swapping every second with eased blends, and a shake.
void BM_CameraRigFrame(benchmark::State& state) {
    Fresh();
    GameObject* main = GameObject::Create("Main");
    main->AddComponent<Camera>();
    auto* brain = main->AddComponent<CameraBrain>();
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 0.5f};
    auto* shake = main->AddComponent<ImpulseSource>();
    GameObject* target = GameObject::Create("Target");
    auto* follow = GameObject::Create("Follow")->AddComponent<VirtualCamera>();
    follow->follow = follow->lookAt = target->transform();
    auto* orbit = GameObject::Create("Orbit")->AddComponent<OrbitalCamera>();
    orbit->follow = orbit->lookAt = target->transform();
    orbit->xAxis.inputAxisValue = 1.0f;
    long frame = 0;
    auto step = [&] {
        // Swings the target between -3 and 3 on x, one full swing taking about 314 frames.
        target->transform()->SetPosition({std::sin(static_cast<float>(frame) * 0.02f) * 3.0f, 0, 0});
        // Flips the priority between 20 and 0 and leaves the follow camera's alone. Whatever value
        // it starts from, frame 0 already sets it to one of the two.
        if (frame % 60 == 0) orbit->priority = orbit->priority > 10 ? 0 : 20;
        // A shake every 0.75 s drifts against the one-second swap, so shakes land at different
        // points of a blend; the two coincide every 180 frames.
        if (frame % 45 == 0) shake->GenerateImpulse(2.0f);
        // The brain is driven directly, without World's Frame, so the general frame loop is not
        // part of the figure.
        brain->ManualUpdate(1.0f / 60.0f);
        ++frame;
    };
    for (int i = 0; i < 600; ++i) step();
    const long before = allocations;
    for (auto _ : state) step();
    ReportAllocations(state, before);
}
BENCHMARK(BM_CameraRigFrame);

// The win cutscene's timeline on a loop: activation, camera and animation tracks every frame.
void BM_DirectorFrame(benchmark::State& state) {
    Fresh();
    Animator* a = Rider()->AddComponent<Animator>();
    a->controller = Assets::Load<AnimatorController>("assets/anim/Rider.json");
    // Clips overlap on purpose of coverage: Win plays from 0 to 2 s and Ride from 2 to 3 s,
    // Confetti is on from 0.5 to 1.5 s and CloseUp from 1 to 2 s. At 1.2 s all three tracks have a
    // clip running.
    auto timeline = TimelineAsset::FromJson(json{{"wrapMode", "Loop"},
         {"tracks", json::array({{{"name", "Player"}, {"type", "animation"},
                                  {"clips", json::array({{{"start", 0}, {"duration", 2}, {"clip", "assets/anim/rider/Win.json"}, {"loop", true}},
                                                         {{"start", 2}, {"duration", 1}, {"state", "Ride"}}})}},
                                 {{"name", "Confetti"}, {"type", "activation"}, {"clips", json::array({{{"start", 0.5}, {"duration", 1}}})}},
                                 {{"name", "CloseUp"}, {"type", "camera"}, {"clips", json::array({{{"start", 1}, {"duration", 1}}})}}})}},
        "bench.json");
    Director* d = GameObject::Create("Cutscene")->AddComponent<Director>();
    d->playableAsset = timeline;
    // Bindings are keyed by track name, so these strings must match the names in the JSON above.
    d->SetGenericBinding("Player", a);
    d->SetGenericBinding("Confetti", GameObject::Create("Confetti"));
    d->SetGenericBinding("CloseUp", GameObject::Create("CloseUp")->AddComponent<VirtualCamera>());
    d->Play();
    auto step = [&] {
        d->time += 1.0 / 60.0;
        // Subtracting the length instead of setting zero keeps the overshoot, so the loop does not
        // lose part of a frame at each wrap.
        if (d->time >= d->duration()) d->time -= d->duration();
        d->Evaluate();
        a->Evaluate(1.0f / 60.0f);
    };
    for (int i = 0; i < 600; ++i) step();
    const long before = allocations;
    for (auto _ : state) step();
    ReportAllocations(state, before);
}
BENCHMARK(BM_DirectorFrame);

}  // namespace

BENCHMARK_MAIN();
