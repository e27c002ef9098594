// A scene's load builds its colliders' shapes, pooled pieces' too: its first frame only places them
// in the world, builds again only what changed since, and parks what was made after the load.
#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using PhysicsLoadTest = pdtest::PhysicsTest;

// An object built into a scene that is not loaded yet, as a scene's content is.
GameObject* InScene(Scene* scene, const char* name, vec3 position, bool active) {
    GameObject* go = World::Get().NewObject(name, scene, false);
    go->SetActive(active);
    go->transform()->SetPosition(position);
    return go;
}

TEST_F(PhysicsLoadTest, AScenesLoadBuildsItsShapesAndItsFrameBuildsOnlyWhatChangedOrCameLater) {
    Scene* scene = World::Get().CreateScene("Level", 2);
    InScene(scene, "Ground", {0, -0.5f, 0}, true)->AddComponent<BoxCollider>()->size = {20, 1, 20};
    auto* wall = InScene(scene, "Wall", {0, 1, 5}, true)->AddComponent<BoxCollider>();  // 1 × 1 × 1
    GameObject* pooled = InScene(scene, "Pooled", {0, 1, -5}, false);
    pooled->AddComponent<SphereCollider>();
    PhysicsWorld& physics = PhysicsWorld::Get();
    const long before = physics.shapeBuildCount();

    World::Get().ActivateScene(scene);
    EXPECT_EQ(physics.shapeBuildCount() - before, 3) << "the ground, the wall and the pooled piece, at the load";
    // What a Start may do before the first frame's step: grow a collider, make a piece.
    wall->size = {1, 1, 4};
    InScene(scene, "Made by a Start", {3, 1, 0}, false)->AddComponent<CapsuleCollider>();
    Steps(1);
    EXPECT_EQ(physics.shapeBuildCount() - before, 5) << "the grown wall again and the piece made after the load, nothing else";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 10.0f));
    EXPECT_NEAR(hit.point.z, 3.0f, 1e-3f) << "the wall at its new size";
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << "the ground with the shape built at the load";

    pooled->SetActive(true);
    Steps(3);
    EXPECT_EQ(physics.shapeBuildCount() - before, 5) << "a pooled piece comes out with its shape built at the load";
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, -1}, hit, 10.0f));
    EXPECT_NEAR(hit.point.z, -4.5f, 1e-3f);
}

}  // namespace
