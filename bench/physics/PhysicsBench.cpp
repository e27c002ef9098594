// A level frame's physics: 300 static colliders under a root that moves every frame (the authored
// level's mover), 20 bodies on the ground, one physics step and four queries (the character's two
// detection spheres, its ground ray and the trick landing ray).
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

// The pointers are borrowed: the World owns the objects behind them, and the next Build clears
// that World, so a Level must not outlive its own benchmark run.
struct Level {
    Transform* root = nullptr;
    std::vector<Rigidbody*> bodies;
    // These are bit masks for the queries, not layer numbers such as NameToLayer returns for an
    // object's layer field.
    int interactable = 0, ground = 0;
};

// The benchmark library calls each benchmark function several times, for its trial runs and its
// repetitions. Clearing the world and resetting time and physics settings here lets each call
// begin from the same state instead of adding a second level to the first.
Level Build() {
    World::Get().Clear();
    Time::Reset();
    // The names must be set before the GetMask and NameToLayer calls below, which look layers up
    // by these strings.
    LayerMask::SetNames({"Default", "TransparentFX", "Ignore Raycast", "Ground", "Water", "UI", "Interactable", "Player"});
    PhysicsWorld::ResetSettings();
    World::Get().AddSystem(&PhysicsWorld::Get());
    Level level;
    level.interactable = LayerMask::GetMask({"Interactable"});
    level.ground = LayerMask::GetMask({"Ground"});
    auto* rootObject = GameObject::Create("Level");
    level.root = rootObject->transform();
    // The pieces stand in 50 rows of six, 2 units apart across and 4 along. Piece 299, for
    // example, has row 49 and column 5, so it stands at x = 5, z = 196. The kind repeats every
    // five pieces while a row holds six, so there are 60 of each kind and each kind shifts its
    // column from row to row.
    for (int i = 0; i < 300; ++i) {
        auto* go = GameObject::Create("piece", level.root);
        const float z = float(i / 6) * 4.0f;
        const float x = float(i % 6) * 2.0f - 5.0f;
        go->transform()->SetLocalPosition({x, 0.5f, z});
        switch (i % 5) {
            case 0: {  // ground tiles
                go->layer = LayerMask::NameToLayer("Ground");
                // Replaces the height set above: a tile 1 unit thick centred at -0.5 has its top
                // at y = 0. Its 2 by 4 footprint fills one cell of the grid.
                go->transform()->SetLocalPosition({x, -0.5f, z});
                go->AddComponent<BoxCollider>()->size = {2, 1, 4};
                break;
            }
            case 1: {  // coins
                go->layer = LayerMask::NameToLayer("Interactable");
                auto* s = go->AddComponent<SphereCollider>();
                s->radius = 0.4f;
                s->isTrigger = true;
                break;
            }
            case 2: {  // rocks
                go->layer = LayerMask::NameToLayer("Interactable");
                go->AddComponent<BoxCollider>()->size = {1, 1, 1};
                break;
            }
            case 3: {  // trees
                go->layer = LayerMask::NameToLayer("Interactable");
                auto* c = go->AddComponent<CapsuleCollider>();
                c->radius = 0.3f;
                c->height = 3.0f;
                break;
            }
            default: {  // ramps
                go->layer = LayerMask::NameToLayer("Interactable");
                auto* m = go->AddComponent<MeshCollider>();
                m->shape = MeshColliderShape::Ramp;
                m->size = {2, 1, 3};
                break;
            }
        }
    }
    // The floor has no parent, so it stays put while the root moves. Its top lies at -1.5 + 0.5 =
    // -1, under the tiles, and it reaches from z = -100 to 300, which catches bodies where no tile
    // is below them.
    auto* floor = GameObject::Create("Floor");
    floor->layer = LayerMask::NameToLayer("Ground");
    floor->transform()->SetPosition({0, -1.5f, 100});
    floor->AddComponent<BoxCollider>()->size = {200, 1, 400};
    // Five columns and four rows, from x = -4 to 4 and z = -20 to -11. That is in front of the
    // first row of pieces, which reaches the bodies only as the root moves towards negative z.
    for (int i = 0; i < 20; ++i) {
        auto* go = GameObject::Create("body");
        go->layer = LayerMask::NameToLayer("Player");
        go->transform()->SetPosition({float(i % 5) * 2.0f - 4.0f, 3.0f, float(i / 5) * 3.0f - 20.0f});
        go->AddComponent<CapsuleCollider>()->radius = 0.4f;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->freezeRotation = true;
        level.bodies.push_back(rb);
    }
    // Settle before measuring.
    for (int i = 0; i < 50; ++i) World::Get().Frame(0.02);
    return level;
}

void Frame(Level& level, float& moved, std::size_t& found) {
    moved -= 0.2f;
    level.root->SetPosition({0, 0, moved});
    // The current vertical speed is passed back in, so gravity and ground contact keep working; a
    // fixed y here would overwrite what the step computed.
    for (Rigidbody* rb : level.bodies) rb->SetVelocity({0.5f, rb->velocity().y, 0});
    World::Get().Frame(0.02);  // one fixed step
    // Read after the step, so the queries surround the place where the step left the body. The
    // first body plays the character.
    const vec3 p = level.bodies[0]->transform()->position();
    found += Physics::OverlapSphere(p, 1.0f, level.interactable).size();
    found += Physics::OverlapSphere(p + vec3(0, 0, 1), 2.0f, level.interactable).size();
    found += Physics::RaycastAll(p, {0, -1, 0}, 1.0f, level.ground).size();
    found += Physics::RaycastAll(p, {0, -1, 0}, 7.0f, level.ground).size();
}

void BM_PhysicsFrame_300StaticOnMovingRoot_20Bodies(benchmark::State& state) {
    Level level = Build();
    float moved = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        // The wrap below comes after about 750 frames of 0.2 units. At -150 the rows still span z
        // = -150 to 46, so pieces surround the bodies up to the end of a pass.
        Frame(level, moved, found);
        // The level keeps coming: wrap it round so it never runs out.
        if (moved < -150.0f) moved = 0;
    }
    // Keeps the query results observable, so the compiler can't drop the work that produced them.
    benchmark::DoNotOptimize(found);
    state.counters["colliders"] = double(PhysicsWorld::Get().colliderCount());
    state.counters["bodies"] = double(PhysicsWorld::Get().bodyCount());
}
BENCHMARK(BM_PhysicsFrame_300StaticOnMovingRoot_20Bodies)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same scene with the root standing still: what the step and queries cost on their own.
void BM_PhysicsFrame_StillRoot(benchmark::State& state) {
    Level level = Build();
    std::size_t found = 0;
    for (auto _ : state) {
        // No sideways push here, unlike in Frame, and only two of its four queries follow, so the
        // difference between the two results is more than the cost of the moving root.
        for (Rigidbody* rb : level.bodies) rb->SetVelocity({0.0f, rb->velocity().y, 0});
        World::Get().Frame(0.02);
        const vec3 p = level.bodies[0]->transform()->position();
        found += Physics::OverlapSphere(p, 1.0f, level.interactable).size();
        found += Physics::RaycastAll(p, {0, -1, 0}, 1.0f, level.ground).size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_PhysicsFrame_StillRoot)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Only the sync of the moved root's 300 colliders (what the step and the first query pay for).
void BM_SyncOnly_300StaticOnMovingRoot(benchmark::State& state) {
    Level level = Build();
    float moved = 0;
    for (auto _ : state) {
        moved -= 0.2f;
        if (moved < -150.0f) moved = 0;
        // The root must get a new position before each sync, since that change is the work being
        // timed. No World frame runs in this loop, so the bodies take no steps.
        level.root->SetPosition({0, 0, moved});
        Physics::SyncTransforms();
    }
}
BENCHMARK(BM_SyncOnly_300StaticOnMovingRoot)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
