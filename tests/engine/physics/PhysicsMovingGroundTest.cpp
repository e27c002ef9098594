// Ground that moves under a rider (a level brought to the player) and ground far longer than the
// rider: both must hold the rider on top, level, without bounce, drag or sinking.
#include <algorithm>
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using MovingGroundTest = pdtest::PhysicsTest;

// The rider as the game builds it: a capsule standing on its feet, rotation frozen, no friction.
GameObject* Rider(vec3 feet) {
    auto* go = GameObject::Create("rider");
    go->transform()->SetPosition(feet);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->center = {0, 0.55f, 0};
    capsule->radius = 0.35f;
    capsule->height = 1.9f;
    capsule->friction = 0.0f;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->freezeRotation = true;
    return go;
}

// The rider's feet are 0.4 below its origin (centre 0.55, half height 0.95).
constexpr float kFeet = 0.4f;

struct Span { float lo = 1e9f, hi = -1e9f; void Add(float v) { lo = std::min(lo, v); hi = std::max(hi, v); } };

TEST_F(MovingGroundTest, RiderStaysOnTopOfGroundMovedThroughItsParentAtLevelSpeeds) {
    for (const float speed : {10.0f, 12.0f}) {
        World::Get().Clear();
        auto* level = GameObject::Create("level");
        // Long enough to pass under the rider for the whole run.
        Box("ground", {0, -0.5f, 1800}, {20, 1, 4000}, LayerMask::NameToLayer("Ground"), level->transform());
        auto* rider = Rider({0, kFeet + 0.01f, 0});
        auto* rb = rider->GetComponent<Rigidbody>();
        Steps(50);
        Span y;
        for (int i = 0; i < 3000; ++i) {
            level->transform()->SetPosition(level->transform()->position() + vec3(0, 0, -speed * 0.02f));
            rb->SetVelocity({0, rb->velocity().y, 0});
            Steps(1);
            y.Add(rider->transform()->position().y);
        }
        EXPECT_NEAR(y.lo, kFeet, 0.001f) << speed;
        EXPECT_NEAR(y.hi, kFeet, 0.001f) << speed;
        EXPECT_NEAR(rider->transform()->position().z, 0.0f, 0.01f) << speed;
    }
}

TEST_F(MovingGroundTest, RiderStaysGroundedAndLevelOnLongStaticGround) {
    for (const float length : {1000.0f, 6000.0f}) {
        World::Get().Clear();
        Box("ground", {0, -0.5f, length * 0.5f - 20.0f}, {40, 1, length}, LayerMask::NameToLayer("Ground"));
        auto* rider = Rider({0, kFeet + 0.01f, 0});
        auto* rb = rider->GetComponent<Rigidbody>();
        Steps(50);
        Span y;
        const int frames = int((length - 60.0f) / (20.0f * 0.02f));
        for (int i = 0; i < frames; ++i) {
            rb->SetVelocity({0, rb->velocity().y, 20.0f});
            Steps(1);
            y.Add(rider->transform()->position().y);
        }
        EXPECT_NEAR(y.lo, kFeet, 0.001f) << length;
        EXPECT_NEAR(y.hi, kFeet, 0.001f) << length;
    }
}

// A ramp brought to the rider launches it as riding onto a still ramp at the same speed does: same
// height reached, and the rider is not shoved back along the slope.
TEST_F(MovingGroundTest, RampMovedTowardsTheRiderLaunchesItLikeAStillRamp) {
    auto ride = [](bool moving) {
        World::Get().Clear();
        auto* level = GameObject::Create("level");
        Box("ground", {0, -0.5f, 100}, {20, 1, 400}, LayerMask::NameToLayer("Ground"), level->transform());
        auto* ramp = GameObject::Create("ramp", level->transform());
        ramp->layer = LayerMask::NameToLayer("Ground");
        ramp->transform()->SetPosition({0, 0, 20});
        auto* mesh = ramp->AddComponent<MeshCollider>();
        mesh->shape = MeshColliderShape::Ramp;
        mesh->center = {0, 0.6f, 0};
        mesh->size = {4, 1.2f, 5};
        mesh->friction = 0.0f;
        auto* rider = Rider({0, kFeet + 0.01f, 0});
        auto* rb = rider->GetComponent<Rigidbody>();
        Steps(20);
        const float speed = 12.0f;
        float highest = 0.0f, startZ = rider->transform()->position().z;
        for (int i = 0; i < 150; ++i) {
            if (moving) level->transform()->SetPosition(level->transform()->position() + vec3(0, 0, -speed * 0.02f));
            rb->SetVelocity({0, rb->velocity().y, moving ? 0.0f : speed});
            Steps(1);
            highest = std::max(highest, rider->transform()->position().y);
        }
        const float travelled = rider->transform()->position().z - startZ;
        return std::pair{highest, moving ? travelled : 0.0f};
    };
    const auto [stillHeight, unused] = ride(false);
    const auto [movedHeight, shoved] = ride(true);
    EXPECT_GT(stillHeight, 1.5f);
    EXPECT_NEAR(movedHeight, stillHeight, 0.1f * stillHeight);
    EXPECT_NEAR(shoved, 0.0f, 0.05f);
}

}  // namespace
