/*
 * Checks which virtual camera the brain shows and how it moves the main camera from one to the
 * next. A test builds a main camera and some virtual ones, calls ManualUpdate with a chosen time
 * step and reads the main camera's position, view or direction. A switch is made by changing a
 * priority and updating again. The first update takes a camera without a blend, so tests of
 * blending need one update before they change priorities. The last test goes through World::Frame
 * instead, to check the brain's place in the frame.
 */
#include <gtest/gtest.h>

#include "CamrigTestSupport.h"

using namespace engine;
using namespace camtest;

namespace {

class CameraBrainTest : public ::testing::Test {
protected:
    // ChooseLiveCamera is static and takes no list, so cameras left by an earlier test would
    // compete with this one's.
    void SetUp() override { FreshWorld(); }
};

TEST_F(CameraBrainTest, ShowsTheEnabledCameraWithTheHighestPriorityTiesToTheLatest) {
    MainCamera main;
    VirtualCamera* a = StillCamera("A", {0, 0, 0}, 10);
    VirtualCamera* b = StillCamera("B", {5, 0, 0}, 20);
    main.brain->ManualUpdate(0.02f);
    EXPECT_EQ(main.brain->activeVirtualCamera(), b);
    EXPECT_EQ(main.position(), vec3(5, 0, 0));  // the first camera is taken without a blend

    // B drops to 5, below A's 10. The choice is asked for directly, so it must follow the new
    // priority without an update.
    b->priority = 5;
    EXPECT_EQ(CameraBrain::ChooseLiveCamera(), a);
    // An inactive object takes its camera out of the choice: A still has 10, yet B wins with 5.
    a->gameObject()->SetActive(false);
    EXPECT_EQ(CameraBrain::ChooseLiveCamera(), b);

    // Equal priorities: the one enabled last wins, also when an older one is re-enabled.
    VirtualCamera* c = StillCamera("C", {9, 0, 0}, 5);
    EXPECT_EQ(CameraBrain::ChooseLiveCamera(), c);
    // Switching B off and on makes it the latest enabled, so it passes C at the same priority of
    // 5.
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(CameraBrain::ChooseLiveCamera(), b);
}

TEST_F(CameraBrainTest, BlendsOverTheDefaultBlendsDurationOrCuts) {
    struct Case {
        CameraBlendStyle style;
        float time;
        float at;
        float expectedX;  // A at 0, B at 10
    };
    // EaseInOut follows 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625, so x = 1.5625.
    // A blend of zero seconds must act like a cut.
    const std::vector<Case> cases = {
        {CameraBlendStyle::Linear, 1.0f, 0.5f, 5.0f},     {CameraBlendStyle::Linear, 1.0f, 0.25f, 2.5f},
        {CameraBlendStyle::EaseInOut, 1.0f, 0.25f, 1.5625f}, {CameraBlendStyle::EaseInOut, 2.0f, 1.0f, 5.0f},
        {CameraBlendStyle::EaseInOut, 1.0f, 1.0f, 10.0f}, {CameraBlendStyle::Cut, 1.0f, 0.0f, 10.0f},
        {CameraBlendStyle::Linear, 0.0f, 0.0f, 10.0f},
    };
    for (const auto& c : cases) {
        // Without this the B of the case before, left at priority 20, would win over the new A.
        FreshWorld();
        MainCamera main;
        main.brain->defaultBlend = {c.style, c.time};
        VirtualCamera* a = StillCamera("A", {0, 0, 0}, 10, 40.0f);
        VirtualCamera* b = StillCamera("B", {10, 0, 0}, 1, 80.0f);
        // Makes A live first; otherwise B would be the first camera taken and would appear without
        // a blend.
        main.brain->ManualUpdate(0.0f);
        ASSERT_EQ(main.brain->activeVirtualCamera(), a);
        b->priority = 20;
        // A step of zero starts the blend at time 0, so the quarter steps below count from the
        // switch. The cases checked at time 0 get no further update and must show B already.
        main.brain->ManualUpdate(0.0f);  // the switch
        // Quarter steps, so the float sum lands exactly on the times checked.
        for (float t = 0; t < c.at - 1e-6f; t += 0.25f) main.brain->ManualUpdate(0.25f);
        EXPECT_NEAR(main.position().x, c.expectedX, 1e-4f) << int(c.style) << " " << c.time << " at " << c.at;
        // The view widens from 40 to 80 degrees while x goes from 0 to 10, so 4 degrees per unit:
        // at x = 1.5625 it is 46.25.
        EXPECT_NEAR(main.camera->fieldOfView, 40.0f + 4.0f * c.expectedX, 1e-3f);
    }
}

TEST_F(CameraBrainTest, BlendStyleSetAtRunTimeAppliesToTheNextSwitch) {
    MainCamera main;
    main.brain->defaultBlend = {CameraBlendStyle::EaseInOut, 2.0f};
    VirtualCamera* a = StillCamera("A", {0, 0, 0}, 10);
    StillCamera("B", {10, 0, 0}, 1);
    main.brain->ManualUpdate(0.1f);
    main.brain->defaultBlend = CameraBlendDefinition::Cut();
    // A falls to 0, below B's 1. The brain must use the blend set just before this, not the
    // two-second one in force when A was taken.
    a->priority = 0;
    main.brain->ManualUpdate(0.1f);
    EXPECT_FALSE(main.brain->isBlending());
    EXPECT_EQ(main.position(), vec3(10, 0, 0));
}

TEST_F(CameraBrainTest, InterruptedBlendStartsFromWhatIsOnScreen) {
    MainCamera main;
    main.brain->defaultBlend = {CameraBlendStyle::Linear, 1.0f};
    VirtualCamera* a = StillCamera("A", {0, 0, 0}, 10);
    VirtualCamera* b = StillCamera("B", {10, 0, 0}, 1);
    main.brain->ManualUpdate(0.0f);
    b->priority = 20;
    main.brain->ManualUpdate(0.0f);
    main.brain->ManualUpdate(0.5f);  // halfway: x = 5
    b->priority = 1;                 // back to A
    main.brain->ManualUpdate(0.0f);
    // The new blend starts at x = 5, the picture at the interruption, and not at B's 10. Half of
    // its one second then leaves 2.5 on the way to A at 0.
    EXPECT_NEAR(main.position().x, 5.0f, 1e-4f);
    main.brain->ManualUpdate(0.5f);
    EXPECT_NEAR(main.position().x, 2.5f, 1e-4f);
    // The camera being blended to counts as active, even in the middle of the blend.
    EXPECT_EQ(main.brain->activeVirtualCamera(), a);
}

TEST_F(CameraBrainTest, BlendBetweenAimingCamerasKeepsTheSubjectFramed) {
    MainCamera main;
    main.brain->defaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
    GameObject* rider = GameObject::Create("Rider");
    rider->transform()->SetPosition({0, 1, 0});
    // From one side of the rider to the other: a straight line would pass through the rider.
    VirtualCamera* left = StillCamera("Left", {-6, 2, 1}, 10);
    VirtualCamera* right = StillCamera("Right", {6, 3, 0}, 1);
    left->lookAt = right->lookAt = rider->transform();
    main.brain->ManualUpdate(0.0f);
    right->priority = 20;
    for (int i = 0; i < 60; ++i) {
        main.brain->ManualUpdate(1.0f / 60.0f);
        const vec3 toRider = vec3(0, 1, 0) - main.position();
        // A dot product of 0.9999 allows the view to miss the rider by about 0.8 degrees.
        ASSERT_GT(math::Dot(main.go->transform()->forward(), math::Normalize(toRider)), 0.9999f) << "frame " << i;
        ASSERT_GT(math::Length(toRider), 5.9f) << "frame " << i;
    }
    EXPECT_NEAR(math::Distance(main.position(), vec3(6, 3, 0)), 0.0f, 1e-4f);
}

TEST_F(CameraBrainTest, FollowKeepsTheOffsetWithDampingAndLooksAtTheTarget) {
    MainCamera main;
    GameObject* rider = GameObject::Create("Rider");
    VirtualCamera* cam = StillCamera("Follow", {0, 0, 0}, 10);
    cam->follow = rider->transform();
    cam->lookAt = rider->transform();
    cam->followOffset = {0, 3, -7};
    cam->damping = {0.5f, 0.0f, 0.0f};
    main.brain->ManualUpdate(1.0f / 60.0f);
    EXPECT_NEAR(math::Distance(main.position(), vec3(0, 3, -7)), 0.0f, 1e-5f);  // first frame snaps
    EXPECT_GT(math::Dot(main.go->transform()->forward(), math::Normalize(vec3(0, -3, 7))), 0.9999f);

    // The camera's goal is now (2, 3, -6). With damping 0 on z it is there in one update, while x,
    // damped over 0.5 s, has gone less than half its way.
    rider->transform()->SetPosition({2, 0, 1});
    main.brain->ManualUpdate(1.0f / 60.0f);
    EXPECT_NEAR(main.position().z, -6.0f, 1e-5f);  // undamped axis follows at once
    EXPECT_GT(main.position().x, 0.0f);
    EXPECT_LT(main.position().x, 1.0f);  // damped axis lags
    for (int i = 0; i < 29; ++i) main.brain->ManualUpdate(1.0f / 60.0f);  // 0.5 s in all
    // The damping time is the time to cover 99% of the distance: 1 + 29 updates of 1/60 s make 0.5
    // s, and x should be near 1.98.
    EXPECT_NEAR(main.position().x, 2.0f * 0.99f, 0.01f);
}

TEST_F(CameraBrainTest, TheWorldFrameDrivesTheBrainAfterLateUpdate) {
    struct Mover : Behaviour {
        // The target moves as late as LateUpdate, to x = the frame count. A brain that ran before
        // it would show the place of the frame before, x = 2 instead of 3.
        void LateUpdate() override { transform()->SetPosition({static_cast<float>(Time::frameCount), 0, 0}); }
    };
    MainCamera main;
    GameObject* target = GameObject::Create("Target");
    target->AddComponent<Mover>();
    VirtualCamera* cam = StillCamera("Follow", {0, 0, 0}, 10);
    cam->follow = target->transform();
    cam->followOffset = {0, 1, 0};
    cam->damping = vec3(0.0f);
    for (int i = 0; i < 3; ++i) World::Get().Frame(1.0 / 60.0);
    EXPECT_EQ(main.position(), vec3(3, 1, 0));
}

}  // namespace
