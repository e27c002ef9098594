#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Reflection.h"

using namespace engine;
using namespace rendertest;

namespace {

struct Watcher : Behaviour {
    int visible = 0, invisible = 0;
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
    static void Describe(Schema<Watcher>&) {}
};
REGISTER_COMPONENT(Watcher);

class Visibility : public ::testing::Test {
protected:
    void SetUp() override {
        FreshWorld();
        camera = MakeCamera({0, 0, 0});
        box = MakeBox({0, 0, -50});  // behind the camera
        watcher = box->gameObject()->AddComponent<Watcher>();
    }
    void Move(vec3 p) {
        box->transform()->SetPosition(p);
        Frame();
    }
    Camera* camera = nullptr;
    MeshRenderer* box = nullptr;
    Watcher* watcher = nullptr;
};

}  // namespace

TEST_F(Visibility, EnteringAndLeavingTheViewNotifyOnceEach) {
    Frame();
    EXPECT_FALSE(box->isVisible());
    for (float z : {10.0f, 12.0f, 20.0f}) Move({0, 0, z});  // in view for three frames
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(watcher->visible, 1);
    EXPECT_EQ(watcher->invisible, 0);
    for (float x : {40.0f, 80.0f}) Move({x, 0, 10});  // off to the side
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(watcher->visible, 1);
    EXPECT_EQ(watcher->invisible, 1);
}

TEST_F(Visibility, BoundsTouchingTheFrustumEdgeCountAsSeen) {
    // At z 10 the view's half width is 10 · tan(30°) · 9/16 ≈ 3.25; a unit box centred 3.6 away still pokes in.
    Move({3.6f, 0, 10});
    EXPECT_TRUE(box->isVisible());
    Move({4.0f, 0, 10});
    EXPECT_FALSE(box->isVisible());
    Move({0, 0, camera->farClipPlane + 5});  // beyond the far plane
    EXPECT_FALSE(box->isVisible());
}

TEST_F(Visibility, CullingMaskDecidesAndDisabledBehavioursStillHear) {
    box->gameObject()->layer = LayerMask::NameToLayer("Interactable");
    watcher->SetEnabled(false);
    Move({0, 0, 10});
    EXPECT_EQ(watcher->visible, 1);  // a culler that switched itself off must hear it is seen again
    camera->cullingMask &= ~LayerMask::GetMask({"Interactable"});
    Frame();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(watcher->invisible, 1);
    // A second camera that sees the layer makes it visible again: "seen by any camera".
    MakeCamera({0, 0, 0}, "Second")->isMain = false;
    Frame();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(watcher->visible, 2);
}

TEST_F(Visibility, SwitchingTheRendererOrObjectOffWhileSeenMakesItInvisible) {
    Move({0, 0, 10});
    box->SetEnabled(false);
    Frame();
    EXPECT_EQ(watcher->invisible, 1);
    box->SetEnabled(true);
    Frame();
    EXPECT_EQ(watcher->visible, 2);
    box->gameObject()->SetActive(false);
    Frame();
    Frame();
    EXPECT_EQ(watcher->invisible, 2);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(Visibility, NoCameraMeansNothingIsSeen) {
    Move({0, 0, 10});
    camera->SetEnabled(false);
    Frame();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(watcher->invisible, 1);
}

TEST_F(Visibility, ChildRendererFollowsAMovingParent) {
    GameObject* level = GameObject::Create("Level");
    box->transform()->SetParent(level->transform(), false);
    box->transform()->SetLocalPosition({0, 0, 200});
    level->transform()->SetPosition({0, 0, 0});
    Frame();
    EXPECT_TRUE(box->isVisible());
    level->transform()->SetPosition({0, 0, -1500});  // the level carried it behind the camera
    Frame();
    EXPECT_FALSE(box->isVisible());
    level->transform()->SetPosition({0, 0, -180});
    Frame();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(watcher->visible, 2);
    EXPECT_EQ(watcher->invisible, 1);
}

TEST(Camera, WorldToScreenAndBackAgree) {
    FreshWorld();
    Camera* cam = MakeCamera({1, 2, -3});
    cam->transform()->SetEulerAngles({10, 20, 0});
    const vec3 ahead = cam->transform()->position() + cam->transform()->forward() * 10.0f;
    const vec3 centre = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, 270.0f, 0.01f);
    EXPECT_NEAR(centre.y, 480.0f, 0.01f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-3f);
    for (vec3 p : {vec3(3, 4, 12), vec3(-2, 0, 5), vec3(0, 1, 30)}) {
        const vec3 s = cam->WorldToScreenPoint(p);
        const vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(math::Distance(back, p), 0.0f, 1e-3f);
    }
    // Up on screen is up in the world; right is +x: our world is left-handed.
    Camera* flat = MakeCamera({0, 0, 0}, "Flat");
    EXPECT_GT(flat->WorldToScreenPoint({1, 0, 10}).x, 270.0f);
    EXPECT_GT(flat->WorldToScreenPoint({0, 1, 10}).y, 480.0f);
}

namespace {
struct PostRenderCamera : Camera {
    std::vector<std::string>* log = nullptr;
    void OnPostRender() override { log->push_back("post " + gameObject()->name); }
    static void Describe(Schema<PostRenderCamera>& s) { s.Base<Camera>(); }
};
REGISTER_COMPONENT(PostRenderCamera);
}  // namespace

TEST(RenderPhase, CamerasFinishInDepthOrderAndTheOverlayIsClearedHeadless) {
    FreshWorld();
    std::vector<std::string> log;
    auto make = [&](const char* name, float depth) {
        auto* c = GameObject::Create(name)->AddComponent<PostRenderCamera>();
        c->depth = depth;
        c->log = &log;
        return c;
    };
    make("Main", 0);
    make("Sky", -1);
    auto* off = make("Off", -5);
    off->SetEnabled(false);
    const auto token = Camera::endCameraRendering.Add([&](Camera* c) { log.push_back("end " + c->gameObject()->name); });
    const vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    DrawList2D::Overlay().AddQuad(corners, corners, vec4(1), nullptr);
    Frame();
    Camera::endCameraRendering.Remove(token);
    EXPECT_EQ(log, (std::vector<std::string>{"end Sky", "post Sky", "end Main", "post Main"}));
    EXPECT_TRUE(DrawList2D::Overlay().commands.empty());
}

TEST_F(Visibility, RenderersThatComeAndGoBetweenFramesAreAllFollowed) {
    // The pass looks only at renderers on active objects and those still seen; each way a renderer
    // joins or leaves that set between two frames must still be heard.
    GameObject* pool = GameObject::Create("Pool");
    MeshRenderer* pooled = MakeBox({0, 0, 12}, "Pooled");
    auto* pooledWatcher = pooled->gameObject()->AddComponent<Watcher>();
    pooled->transform()->SetParent(pool->transform(), true);
    pool->SetActive(false);
    Move({0, 0, 10});
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(pooled->isVisible());
    pool->SetActive(true);  // handed out: the parent's activation reaches the child
    Frame();
    EXPECT_TRUE(pooled->isVisible());
    EXPECT_EQ(pooledWatcher->visible, 1);
    pool->SetActive(false);  // back to the pool while seen
    Frame();
    EXPECT_FALSE(pooled->isVisible());
    EXPECT_EQ(pooledWatcher->invisible, 1);

    // Made while frames run, on an object already active.
    GameObject* late = GameObject::Create("Late");
    auto* lateWatcher = late->AddComponent<Watcher>();
    late->transform()->SetPosition({0, 0, 15});
    auto* lateRenderer = late->AddComponent<MeshRenderer>();
    lateRenderer->mesh = box->mesh;
    Frame();
    EXPECT_TRUE(lateRenderer->isVisible());
    EXPECT_EQ(lateWatcher->visible, 1);

    // Destroying a renderer moves the last one into its place; the others keep their state.
    Destroy(box->gameObject());
    Frame();
    EXPECT_TRUE(lateRenderer->isVisible());
    EXPECT_EQ(lateWatcher->invisible, 0);
    late->transform()->SetPosition({0, 0, -40});
    Frame();
    EXPECT_EQ(lateWatcher->invisible, 1);
}
