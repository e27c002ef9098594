// Contacts: resting on the ground, walls, the layer collision matrix, triggers.
#include <algorithm>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using ContactTest = pdtest::PhysicsTest;

// Builds small scenes of static boxes and a moving body, and checks where contacts leave that
// body. Body makes an object dynamic by adding the Rigidbody; its collider may come before or
// after, or sit on a child object. After steps of 0.02 s the height is compared with the resting
// height, which is the top of the ground plus the distance from the body's origin to its lowest
// point. Tests that drive a body rewrite its horizontal velocity before each step and pass the
// vertical speed through, so gravity and contacts still act on it.
Rigidbody* Body(GameObject* go) { return go->AddComponent<Rigidbody>(); }

TEST_F(ContactTest, BodyRestsOnStaticGroundForTenSecondsWithoutSinkingOrJitter) {
    // halfHeight is the distance from the origin to the lowest point, so it is also the resting
    // height on ground with its top at 0. The capsule's height of 2 includes its caps, which gives
    // 1.
    struct Case { const char* name; void (*add)(GameObject*); float halfHeight; } cases[] = {
        {"box", [](GameObject* g) { g->AddComponent<BoxCollider>()->size = {1, 1, 1}; }, 0.5f},
        {"sphere", [](GameObject* g) { g->AddComponent<SphereCollider>()->radius = 0.5f; }, 0.5f},
        {"capsule", [](GameObject* g) { auto* c = g->AddComponent<CapsuleCollider>(); c->radius = 0.4f; c->height = 2.0f; }, 1.0f},
    };
    for (const auto& c : cases) {
        World::Get().Clear();
        Box("ground", {0, -0.5f, 0}, {20, 1, 20}, LayerMask::NameToLayer("Ground"));
        auto* go = GameObject::Create(c.name);
        go->transform()->SetPosition({0, c.halfHeight + 0.01f, 0});
        c.add(go);
        auto* rb = Body(go);
        rb->freezeRotation = true;
        Steps(50);  // settle
        float lo = 1e9f, hi = -1e9f;
        // 500 steps are the ten seconds. The spread hi - lo catches both jitter and slow sinking,
        // and lo catches a body that settled too deep.
        for (int i = 0; i < 500; ++i) {
            Steps(1);
            const float y = go->transform()->position().y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        EXPECT_LT(hi - lo, 0.001f) << c.name;
        EXPECT_NEAR(lo, c.halfHeight, 0.01f) << c.name;  // not sunk into the ground
        EXPECT_NEAR(go->transform()->position().x, 0.0f, 1e-3f) << c.name;
    }
}

TEST_F(ContactTest, SideWallStopsABodyDrivenSideways) {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("wall", {5.5f, 1.0f, 0}, {1, 2, 10});  // inner face at x = 5
    auto* go = GameObject::Create("rider");
    go->transform()->SetPosition({0, 0.5f, 0});
    go->AddComponent<BoxCollider>();
    auto* rb = Body(go);
    rb->freezeRotation = true;
    for (int i = 0; i < 200; ++i) {
        rb->SetVelocity({6.0f, rb->velocity().y, 0});
        Steps(1);
    }
    const float x = go->transform()->position().x;
    // The rider is 1 wide, so its centre stops half a unit before the face, at 4.5. Unhindered,
    // 200 steps at speed 6 would take it to 24.
    EXPECT_LT(x, 4.5f + 0.02f);
    EXPECT_GT(x, 4.5f - 0.05f);
    EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(ContactTest, LayerMatrixLetsIgnoredLayersPassThrough) {
    const int player = LayerMask::NameToLayer("Player");
    const int barrier = LayerMask::NameToLayer("Barrier");
    Physics::IgnoreLayerCollision(player, barrier);
    // Asked with the layers swapped, because a pair is ignored in both orders.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(barrier, player));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(player, 0));
    EXPECT_EQ(Physics::GetLayerCollisionMask(player) & (1 << barrier), 0);
    Box("barrier", {0, 0, 0}, {10, 1, 10}, barrier);
    Box("ground", {0, -5.5f, 0}, {10, 1, 10}, 0);
    auto* go = GameObject::Create("player");
    go->layer = player;
    go->transform()->SetPosition({0, 2, 0});
    go->AddComponent<SphereCollider>();
    Body(go);
    Steps(150);
    EXPECT_NEAR(go->transform()->position().y, -4.5f, 0.02f);  // through the barrier, onto the ground
    // Restoring the pair makes the barrier solid again, also for pairs that already overlapped.
    Physics::IgnoreLayerCollision(player, barrier, false);
    go->transform()->SetPosition({0, 2, 0});
    Steps(100);
    // The barrier's top at 0.5 plus the ball's radius of 0.5.
    EXPECT_NEAR(go->transform()->position().y, 1.0f, 0.02f);
}

TEST_F(ContactTest, TriggersNeverStopABody) {
    auto* zone = Box("zone", {0, 0, 0}, {10, 1, 10});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* go = GameObject::Create("ball");
    go->transform()->SetPosition({0, 2, 0});
    go->AddComponent<SphereCollider>();
    Body(go);
    Steps(50);
    EXPECT_LT(go->transform()->position().y, -1.0f);
    // A trigger on a body's own object is not part of its shape either.
    go->transform()->SetPosition({20, 0.6f, 0});
    // This slab is solid, with its top at y = 0. The trigger is the ball's own sphere, which would
    // come to rest at 0.5 if it were solid.
    auto* sensor = GameObject::Create("sensor");
    sensor->transform()->SetPosition({20, -0.5f, 0});
    sensor->AddComponent<BoxCollider>()->size = {4, 1, 4};
    go->GetComponent<SphereCollider>()->isTrigger = true;
    Steps(50);
    EXPECT_LT(go->transform()->position().y, -1.0f);
}

TEST_F(ContactTest, BodyRidesUpAConvexRamp) {
    auto* ramp = GameObject::Create("ramp");
    ramp->transform()->SetPosition({0, 1, 5});
    auto* mesh = ramp->AddComponent<MeshCollider>();
    mesh->shape = MeshColliderShape::Ramp;
    mesh->size = {4, 2, 6};
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    auto* go = GameObject::Create("rider");
    go->transform()->SetPosition({0, 0.5f, 0});
    go->AddComponent<SphereCollider>();
    auto* rb = Body(go);
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        rb->SetVelocity({0, rb->velocity().y, 8});
        Steps(1);
        // The ramp covers z = 2 to 8 and rises to y = 2, while 60 steps at speed 8 go 9.6 far. The
        // rider may be past the top and dropping by the end, so the greatest height counts.
        highest = std::max(highest, go->transform()->position().y);
    }
    EXPECT_GT(highest, 1.5f);
}

TEST_F(ContactTest, CollidersOnChildObjectsArePartOfTheBody) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20}, LayerMask::NameToLayer("Ground"));
    auto* root = GameObject::Create("obstacle");
    root->transform()->SetPosition({0, 3, 0});
    auto* rb = Body(root);
    rb->freezeRotation = true;
    auto* part = Box("part", {0, 2, 0}, {1, 1, 1}, 0, root->transform());  // 1 below the root
    Steps(100);
    // Resting on the child's box: the root stays 1.5 above the ground.
    EXPECT_NEAR(root->transform()->position().y, 1.5f, 0.01f);
    EXPECT_NEAR(part->transform()->position().y, 0.5f, 0.01f);
    // The mask leaves out the ground, which is on its own layer, so the one hit is the child's
    // box.
    const auto hits = Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, 10.0f, LayerMask::GetMask({"Default"}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, part->GetComponent<BoxCollider>());
    EXPECT_EQ(hits[0].rigidbody, rb);
    EXPECT_EQ(part->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    // Queries go by the collider's own layer, not the body's.
    part->layer = LayerMask::NameToLayer("Interactable");
    EXPECT_TRUE(Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, 10.0f, LayerMask::GetMask({"Default"})).empty());
    EXPECT_EQ(Physics::OverlapSphere({0, 0.5f, 0}, 0.2f, LayerMask::GetMask({"Interactable"})).size(), 1u);
    // Detached, the part becomes a static collider and the body falls through where it was.
    part->transform()->SetParent(nullptr);
    Steps(30);
    // With the part gone the root has no collider left; from 1.5 it drops about 1.77 in 0.6 s.
    EXPECT_LT(root->transform()->position().y, 1.0f);
    EXPECT_NEAR(part->transform()->position().y, 0.5f, 0.01f);
}

TEST_F(ContactTest, GroundMovedUnderARestingBodyLetsItFall) {
    auto* ground = Box("ground", {0, -0.5f, 0}, {4, 1, 4});
    auto* go = GameObject::Create("ball");
    go->transform()->SetPosition({0, 0.5f, 0});
    go->AddComponent<SphereCollider>();
    Body(go);
    Steps(100);
    EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.01f);
    // Nothing is called on the ball itself: it has rested on the ground and must still notice that
    // its support is gone.
    ground->transform()->SetPosition({0, -0.5f, -50});
    Steps(50);
    EXPECT_LT(go->transform()->position().y, -1.0f);
}

}  // namespace
