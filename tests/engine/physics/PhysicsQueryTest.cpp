// Sphere overlap and all-hits rays against every collider kind, triggers, layers and moving parents;
// collider bounds.
#include <cmath>
#include <limits>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using QueryTest = pdtest::PhysicsTest;

// Puts colliders at known places, asks sphere overlaps and rays about them, and compares the
// answers with distances worked out by hand; collider bounds are checked the same way. Kind names
// the four shapes, AddShape turns one into a component, and QueryCase rows combine it with
// trigger, layer, parent and body settings so that one loop covers them. Several checks query
// straight after a transform changed, without a step, because queries have to see the present
// placement. An altered size or layer is queried after a step.
enum class Kind { Box, Sphere, Capsule, Mesh };

// Each kind reaches exactly 0.5 from the origin along z, so the table test can use the same
// distances for all four. The capsule stands along y, so its height of 3 does not change that.
Collider* AddShape(GameObject* go, Kind kind) {
    switch (kind) {
        case Kind::Box: return go->AddComponent<BoxCollider>();  // 1 × 1 × 1
        case Kind::Sphere: return go->AddComponent<SphereCollider>();  // radius 0.5
        case Kind::Capsule: {
            auto* c = go->AddComponent<CapsuleCollider>();
            c->radius = 0.5f;
            c->height = 3.0f;
            return c;
        }
        case Kind::Mesh: {
            auto* m = go->AddComponent<MeshCollider>();  // unit cube from points
            // The bits of i pick the signs of x, y and z, which yields the eight corners: i = 5
            // gives (0.5, -0.5, 0.5).
            for (int i = 0; i < 8; ++i) m->points.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
            return m;
        }
    }
    return nullptr;
}

// matchingLayer alone decides whether a row expects hits. A trigger must be found like a solid
// collider, and a parent or a kinematic body must not change the answer apart from the place.
struct QueryCase {
    const char* name;
    Kind kind;
    bool trigger;
    bool matchingLayer;
    bool movingParent;
    bool withBody;
};

TEST_F(QueryTest, OverlapAndRayAllSeeEveryKindOnMatchingLayersOnly) {
    const QueryCase cases[] = {
        {"box solid", Kind::Box, false, true, false, false},
        {"box trigger", Kind::Box, true, true, false, false},
        {"box other layer", Kind::Box, false, false, false, false},
        {"sphere solid", Kind::Sphere, false, true, false, false},
        {"sphere trigger", Kind::Sphere, true, true, false, false},
        {"sphere trigger other layer", Kind::Sphere, true, false, false, false},
        {"capsule solid", Kind::Capsule, false, true, false, false},
        {"capsule trigger", Kind::Capsule, true, true, false, false},
        {"capsule other layer", Kind::Capsule, false, false, false, false},
        {"convex mesh", Kind::Mesh, false, true, false, false},
        {"box on moving parent", Kind::Box, false, true, true, false},
        {"trigger on moving parent", Kind::Sphere, true, true, true, false},
        {"capsule on moving parent, other layer", Kind::Capsule, false, false, true, false},
        {"box with a kinematic body", Kind::Box, false, true, false, true},
    };
    const int interactable = LayerMask::NameToLayer("Interactable");
    const int mask = LayerMask::GetMask({"Interactable"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World::Get().Clear();
        Transform* parent = nullptr;
        if (c.movingParent) {
            parent = GameObject::Create("level")->transform();
            parent->SetPosition({0, 0, 20});
        }
        auto* go = GameObject::Create("target", parent);
        go->layer = c.matchingLayer ? interactable : LayerMask::NameToLayer("Scenery");
        // Both forms put the target at world z = 10: 20 - 10 under the parent, or 10 directly.
        go->transform()->SetLocalPosition(c.movingParent ? vec3(0, 0, -10) : vec3(0, 0, 10));
        Collider* col = AddShape(go, c.kind);
        col->isTrigger = c.trigger;
        if (c.withBody) go->AddComponent<Rigidbody>()->isKinematic = true;
        // This step runs with the target at z = 10, so a query that relied on the last step would
        // look there and not at z = 5, where the parent's move takes it.
        Steps(1);
        vec3 at(0, 0, 10);
        if (c.movingParent) {
            // The level moves earlier in the frame; queries must see the collider where it now is.
            parent->SetPosition({0, 0, 15});
            at = vec3(0, 0, 5);
        }
        // The target's near face is 0.5 before its centre. A sphere of radius 0.5 at 0.9 reaches
        // 0.1 into it; at 1.1 it stops 0.1 short.
        const auto found = Physics::OverlapSphere(at + vec3(0, 0, -0.9f), 0.5f, mask);
        const auto missed = Physics::OverlapSphere(at + vec3(0, 0, -1.1f), 0.5f, mask);
        const auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 30.0f, mask);
        EXPECT_TRUE(missed.empty());
        if (c.matchingLayer) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], col);
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0].collider, col);
            EXPECT_NEAR(hits[0].distance, at.z - 0.5f, 0.01f);
            EXPECT_NEAR(hits[0].point.z, at.z - 0.5f, 0.01f);
            EXPECT_NEAR(hits[0].normal.z, -1.0f, 0.01f);
        } else {
            EXPECT_TRUE(found.empty());
            EXPECT_TRUE(hits.empty());
            // The same collider is found with a mask that holds its layer.
            EXPECT_EQ(Physics::OverlapSphere(at, 0.5f, Physics::AllLayers).size(), 1u);
        }
    }
}

TEST_F(QueryTest, RaycastAllReturnsEveryHitNearestFirstWithItsOwnCollider) {
    const int ground = LayerMask::NameToLayer("Ground");
    Box("far", {0, -6, 0}, {4, 1, 4}, ground);
    Box("near", {0, -2, 0}, {4, 1, 4}, ground);
    auto* trig = Box("trigger", {0, -4, 0}, {4, 1, 4}, ground);
    trig->GetComponent<BoxCollider>()->isTrigger = true;
    // A body made of two colliders: each hit names the collider that was crossed.
    auto* body = GameObject::Create("body");
    body->layer = ground;
    body->transform()->SetPosition({0, -8, 0});
    auto* top = body->AddComponent<BoxCollider>();
    auto* bottom = body->AddComponent<BoxCollider>();
    bottom->center = {0, -2, 0};
    auto* rb = body->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    // The top faces lie 1.5, 3.5, 5.5, 7.5 and 9.5 below the ray's start, so the hits must be
    // sorted by distance: far was created before near. The trigger counts as a hit too.
    const auto hits = Physics::RaycastAll({0, 0, 0}, {0, -1, 0}, 20.0f, LayerMask::GetMask({"Ground"}));
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].collider->gameObject()->name, "near");
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
    EXPECT_EQ(hits[1].collider, trig->GetComponent<BoxCollider>());
    EXPECT_EQ(hits[2].collider->gameObject()->name, "far");
    EXPECT_EQ(hits[3].collider, top);
    EXPECT_EQ(hits[3].rigidbody, rb);
    EXPECT_EQ(hits[4].collider, bottom);
    EXPECT_NEAR(hits[4].distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-3f);
    // Short rays stop short.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, -5, 0}, 1.4f, LayerMask::GetMask({"Ground"})).size(), 0u);
    // The face is at 1.5, between the two lengths tried. The shorter ray has a direction of length
    // 5, which must not stretch its reach.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, -1, 0}, 1.6f, LayerMask::GetMask({"Ground"})).size(), 1u);
    RaycastHit nearest;
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, nearest, 20.0f, LayerMask::GetMask({"Ground"})));
    EXPECT_EQ(nearest.collider->gameObject()->name, "near");
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
    for (Kind kind : {Kind::Box, Kind::Sphere, Kind::Capsule, Kind::Mesh}) {
        World::Get().Clear();
        AddShape(GameObject::Create("around"), kind);
        Box("below", {0, -5, 0}, {4, 1, 4});
        // The ray starts at the centre of the surrounding shape, which must give neither a hit at
        // distance 0 nor one where the ray leaves it.
        const auto hits = Physics::RaycastAll({0, 0, 0}, {0, -1, 0}, 10.0f);
        ASSERT_EQ(hits.size(), 1u) << int(kind);
        EXPECT_EQ(hits[0].collider->gameObject()->name, "below");
    }
}

TEST_F(QueryTest, SphereWhollyInsideAColliderTouchesIt) {
    for (Kind kind : {Kind::Box, Kind::Sphere, Kind::Capsule, Kind::Mesh}) {
        World::Get().Clear();
        auto* zone = GameObject::Create("zone");
        // Scaled by 20, each kind reaches at least 10 from its centre, far beyond the small
        // sphere. Testing only against the collider's surface would miss it; the filled inside has
        // to count.
        zone->transform()->SetLocalScale({20, 20, 20});
        AddShape(zone, kind)->isTrigger = true;
        EXPECT_EQ(Physics::OverlapSphere({0.5f, 0.5f, 0}, 0.5f).size(), 1u) << int(kind);
    }
}

TEST_F(QueryTest, OverlapSphereFindsEachColliderOnceInWorldOrder) {
    std::vector<Collider*> made;
    for (int i = 0; i < 5; ++i) made.push_back(Box("piece", {float(i) * 0.5f, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>());
    const auto found = Physics::OverlapSphere({1, 0, 0}, 3.0f);
    // Comparing the vectors checks order, count and absence of duplicates at once. The pieces'
    // centres run from x = 0 to 2, all within 3 of the query's centre.
    EXPECT_EQ(found, made);
}

TEST_F(QueryTest, InactiveDisabledAndDestroyedCollidersAreNotFound) {
    auto* a = Box("a", {0, 0, 0}, {1, 1, 1});
    auto* b = Box("b", {0, 0, 0}, {1, 1, 1});
    auto* c = Box("c", {0, 0, 0}, {1, 1, 1});
    a->SetActive(false);
    b->GetComponent<BoxCollider>()->SetEnabled(false);
    Destroy(c);
    Steps(1);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1.0f).empty());
    a->SetActive(true);  // a pooled piece coming back
    // No step separates the reactivation from this query, so the piece must be found at once.
    ASSERT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f).size(), 1u);
    EXPECT_EQ(Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, 10.0f).size(), 1u);
}

TEST_F(QueryTest, ChangedFieldsTakeEffectAtTheNextStep) {
    auto* go = Box("box", {0, 0, 0}, {1, 1, 1});
    Steps(1);
    EXPECT_TRUE(Physics::OverlapSphere({2.5f, 0, 0}, 0.5f).empty());
    go->GetComponent<BoxCollider>()->size = {5, 1, 1};
    Steps(1);
    EXPECT_EQ(Physics::OverlapSphere({2.5f, 0, 0}, 0.5f).size(), 1u);
    go->layer = LayerMask::NameToLayer("Water");
    Steps(1);
    EXPECT_TRUE(Physics::OverlapSphere({2.5f, 0, 0}, 0.5f, LayerMask::GetMask({"Default"})).empty());
    // A scaled parent scales the collider.
    auto* root = GameObject::Create("root");
    auto* child = Box("child", {0, 0, 20}, {1, 1, 1}, 0, root->transform());
    (void)child;
    root->transform()->SetLocalScale({4, 4, 4});
    // Scale 4 moves the child to z = 80 and makes its half depth 2, so it ends at 82 and holds the
    // point at 81.9. Scaling the position alone would end it at 80.5.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 20 * 4 + 1.9f}, 0.05f).size(), 1u);
}

TEST_F(QueryTest, BadQueriesAreRefusedWithAWarning) {
    Box("box", {0, 0, 0}, {1, 1, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Physics::OverlapSphere({nan, 0, 0}, 1.0f).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.0f).empty());
    EXPECT_TRUE(Physics::RaycastAll({0, 5, 0}, {0, 0, 0}, 10.0f).empty());
    EXPECT_TRUE(Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, -3.0f).empty());
    EXPECT_TRUE(Log::Contains("Physics.OverlapSphere: refused"));
    EXPECT_TRUE(Log::Contains("Physics.RaycastAll: refused"));
    // Zero radius still finds what contains the point; an endless ray still ends.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.0f).size(), 1u);
    EXPECT_EQ(Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, std::numeric_limits<float>::infinity()).size(), 1u);
}

TEST_F(QueryTest, BadShapesAreClampedOrLeftOutWithAWarning) {
    auto* neg = GameObject::Create("negative");
    neg->AddComponent<BoxCollider>()->size = {-2, 1, 1};
    auto* zero = GameObject::Create("zero");
    zero->transform()->SetPosition({10, 0, 0});
    zero->AddComponent<SphereCollider>()->radius = 0.0f;
    auto* flat = GameObject::Create("flat");
    flat->transform()->SetPosition({20, 0, 0});
    auto* mesh = flat->AddComponent<MeshCollider>();
    mesh->points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto* body = flat->AddComponent<Rigidbody>();
    (void)body;
    Steps(5);
    EXPECT_EQ(Physics::OverlapSphere({0.9f, 0, 0}, 0.05f).size(), 1u);  // |size| used
    EXPECT_EQ(Physics::OverlapSphere({10, 0, 0}, 0.01f).size(), 1u);
    // This object still has a body and falls about 0.05 in five steps. That is far less than the
    // radius of 2, so the empty result is not a matter of where the query looks.
    EXPECT_TRUE(Physics::OverlapSphere({20, 0, 0}, 2.0f).empty());
    EXPECT_TRUE(Log::Contains("box size that is negative"));
    EXPECT_TRUE(Log::Contains("fewer than four points"));
}

// Bounds are read with no step before them, so they have to follow the present fields and
// transform. The capsule's centre is (1, 2, 3) + (0, 1, 0) = (1, 3, 3).
TEST_F(QueryTest, BoundsAreWorldAlignedBoxes) {
    auto* go = GameObject::Create("rider");
    go->transform()->SetPosition({1, 2, 3});
    auto* cap = go->AddComponent<CapsuleCollider>();
    cap->radius = 0.5f;
    cap->height = 2.0f;
    cap->center = {0, 1, 0};
    EXPECT_EQ(cap->bounds().extents, vec3(0.5f, 1.0f, 0.5f));  // the motor's ground ray is 0.5 × extents.y
    EXPECT_EQ(cap->bounds().center, vec3(1, 3, 3));
    // Direction 2 lays the capsule along z, so the long half extent of 1 moves from y to z.
    cap->direction = 2;
    EXPECT_NEAR(cap->bounds().extents.z, 1.0f, 1e-6f);
    EXPECT_NEAR(cap->bounds().extents.y, 0.5f, 1e-6f);

    auto* turned = GameObject::Create("turned");
    turned->transform()->SetEulerAngles({0, 45, 0});
    turned->transform()->SetLocalScale({2, 2, 2});
    auto* box = turned->AddComponent<BoxCollider>();
    // A cube of side 2 turned by 45 degrees about y reaches cos 45 + sin 45 = 1.414 along x and z;
    // y keeps its 1.
    EXPECT_NEAR(box->bounds().extents.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(box->bounds().extents.y, 1.0f, 1e-5f);
    EXPECT_NEAR(box->bounds().size().z, 2.0f * std::sqrt(2.0f), 1e-5f);

    auto* ball = GameObject::Create("ball")->AddComponent<SphereCollider>();
    ball->radius = 2.0f;
    EXPECT_EQ(ball->bounds().size(), vec3(4.0f));

    auto* ramp = GameObject::Create("ramp")->AddComponent<MeshCollider>();
    ramp->shape = MeshColliderShape::Ramp;
    ramp->size = {2, 1, 4};
    EXPECT_EQ(ramp->bounds().extents, vec3(1.0f, 0.5f, 2.0f));
}

TEST_F(QueryTest, RampOutlineSlopesUpTowardsPlusZ) {
    auto* go = GameObject::Create("ramp");
    auto* m = go->AddComponent<MeshCollider>();
    m->shape = MeshColliderShape::Ramp;
    m->size = {2, 2, 2};
    // Straight down onto the slope: at z = −0.5 the top is at y = −0.5, at z = +0.5 at y = +0.5.
    auto low = Physics::RaycastAll({0, 5, -0.5f}, {0, -1, 0}, 10.0f);
    auto high = Physics::RaycastAll({0, 5, 0.5f}, {0, -1, 0}, 10.0f);
    ASSERT_EQ(low.size(), 1u);
    ASSERT_EQ(high.size(), 1u);
    EXPECT_NEAR(low[0].point.y, -0.5f, 0.02f);
    EXPECT_NEAR(high[0].point.y, 0.5f, 0.02f);
    // The slope rises 2 over a length of 2, so its normal is (0, 0.707, -0.707), facing up and
    // back towards -z.
    EXPECT_GT(low[0].normal.y, 0.6f);
    EXPECT_LT(low[0].normal.z, -0.6f);
}

TEST_F(QueryTest, ManyCollidersOnAMovingRootFollowIt) {
    auto* level = GameObject::Create("level");
    for (int i = 0; i < 300; ++i) Box("piece", {float(i % 10) * 3.0f, 0, float(i / 10) * 3.0f}, {1, 1, 1}, 0, level->transform());
    for (int frame = 1; frame <= 20; ++frame) {
        level->transform()->SetPosition({0, 0, -0.2f * float(frame)});
        const float z = -0.2f * float(frame) + 27.0f;  // the piece at local z = 27
        // The piece asked for is i = 93, with 3 * 3 = 9 and 9 * 3 = 27. The root moves 0.2 per
        // frame and the query allows an offset below 0.9, so colliders left at their start would
        // be missed at frame 5.
        ASSERT_EQ(Physics::OverlapSphere({9, 0, z}, 0.4f).size(), 1u) << frame;
        Steps(1);
    }
}

}  // namespace
