/*
 * Checks the camera turned by player input and the shake laid over the main camera. The orbit
 * tests set an axis's input and speed, let time pass and compare the angle, and the camera's
 * place, with values worked out by hand. The shake tests put an impulse source on the main
 * camera's object above a still virtual camera, so a distance from that camera's place is the
 * shake itself. Impulses draw their noise from a seeded sequence, so the order and number of
 * impulses matter when runs are compared.
 */
#include <gtest/gtest.h>

#include "CamrigTestSupport.h"

using namespace engine;
using namespace camtest;

namespace {

class OrbitAndImpulseTest : public ::testing::Test {
protected:
    void SetUp() override { FreshWorld(); }
};

TEST_F(OrbitAndImpulseTest, OrbitAdvances200DegreesPerSecondAtInputOneAndReversesWhenInverted) {
    for (bool invert : {false, true}) {
        // The loop runs two rigs in one test; the first one's cameras must be gone before the
        // second is built.
        FreshWorld();
        MainCamera main;
        GameObject* rider = GameObject::Create("Rider");
        GameObject* head = GameObject::Create("Head", rider->transform());
        head->transform()->SetLocalPosition({0, 1.6f, 0});
        GameObject* go = GameObject::Create("TrickCam");
        auto* orbit = go->AddComponent<OrbitalCamera>();
        orbit->follow = rider->transform();
        orbit->lookAt = head->transform();
        orbit->followOffset = {0, 2, -6};
        orbit->xAxis.invertInput = invert;
        for (int i = 0; i < 30; ++i) {  // the game sets these every frame after its updates
            orbit->xAxis.inputAxisValue = 1.0f;
            orbit->xAxis.maxSpeed = 200.0f;
            main.brain->ManualUpdate(1.0f / 60.0f);
        }
        // The axis wraps at 360: 30 updates at 200° a second turn it by 100°, and the inverted one
        // goes from 0 to -100, which reads as 260.
        const float expected = invert ? 260.0f : 100.0f;  // 0.5 s at 200°/s, the other way round
        EXPECT_NEAR(orbit->xAxis.value, expected, 1e-3f) << invert;
        // Turning the offset about the vertical axis keeps the camera at height 2 and at the same
        // distance, so only its bearing changes.
        const vec3 wanted = math::AngleAxis(math::Radians(expected), vec3(0, 1, 0)) * vec3(0, 2, -6);
        EXPECT_NEAR(math::Distance(main.position(), wanted), 0.0f, 1e-4f) << invert;
        const vec3 toHead = math::Normalize(vec3(0, 1.6f, 0) - main.position());
        EXPECT_GT(math::Dot(main.go->transform()->forward(), toHead), 0.9999f);
    }
}

TEST_F(OrbitAndImpulseTest, OrbitInputIsClampedAndNonFiniteInputIsIgnored) {
    AxisState axis;
    axis.maxSpeed = 200.0f;
    // An input of 5 counts as 1: 200° a second for 0.1 s gives 20°, where the raw input would give
    // 100°.
    axis.inputAxisValue = 5.0f;
    axis.Update(0.1f);
    EXPECT_NEAR(axis.value, 20.0f, 1e-4f);
    // One NaN added to the angle would stay in it for good, so the update must leave the value at
    // 20.
    axis.inputAxisValue = std::numeric_limits<float>::quiet_NaN();
    axis.Update(0.1f);
    EXPECT_NEAR(axis.value, 20.0f, 1e-4f);
}

// Keeps the source on the main camera's object and one virtual camera at (1, 2, 3), the place the
// shake is measured from.
struct ShakeRig {
    MainCamera main;
    ImpulseSource* source;
    ShakeRig() {
        source = main.go->AddComponent<ImpulseSource>();
        StillCamera("Still", {1, 2, 3}, 10);
    }
    // Largest distance of the camera from its still position over `seconds`.
    float Peak(float seconds) {
        float peak = 0.0f;
        // Each call moves the rig on from where the last one stopped, so calls in a row measure
        // successive stretches of the same shake.
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            main.brain->ManualUpdate(1.0f / 60.0f);
            peak = std::max(peak, math::Distance(main.position(), vec3(1, 2, 3)));
        }
        return peak;
    }
};

TEST_F(OrbitAndImpulseTest, ImpulseShakesThenDecaysToExactlyZero) {
    ShakeRig rig;
    rig.main.brain->ManualUpdate(1.0f / 60.0f);
    rig.source->GenerateImpulse(5.0f);
    EXPECT_GT(rig.Peak(0.2f), 0.02f);
    // Called to let time pass; the peak is not used. With the 0.2 s before it, the whole duration
    // is over.
    rig.Peak(rig.source->duration);
    EXPECT_FALSE(rig.source->isShaking());
    // Compared exactly: a spent impulse must leave no small remainder that would keep the picture
    // trembling.
    EXPECT_EQ(rig.main.position(), vec3(1, 2, 3));
    EXPECT_EQ(rig.source->positionOffset(), vec3(0.0f));
    EXPECT_EQ(rig.source->rotationOffset(), vec3(0.0f));
}

TEST_F(OrbitAndImpulseTest, StrongerImpulsesShakeHarderAndImpulsesAddUp) {
    std::vector<float> peaks;
    for (float strength : {1.3f, 5.0f, 20.0f}) {
        // A new rig for each strength starts the noise sequence again, so the peaks differ by
        // strength and not by the noise drawn.
        FreshWorld();
        ShakeRig rig;
        rig.source->GenerateImpulse(strength);
        peaks.push_back(rig.Peak(0.5f));
    }
    EXPECT_LT(peaks[0], peaks[1]);
    EXPECT_LT(peaks[1], peaks[2]);


    // Two impulses shake by the sum of what each does alone. Each source draws its noise from the
    // same seeded sequence, so a near-zero first impulse lines the second one's noise up.
    auto offsetAfter = [](float first, float second) {
        ImpulseSource* s = GameObject::Create("Shaker")->AddComponent<ImpulseSource>();
        s->GenerateImpulse(first);
        // Skipped for 0, so that the source alone with its first impulse has really had one.
        if (second > 0.0f) s->GenerateImpulse(second);
        s->Advance(0.05f);
        return s->positionOffset();
    };
    const vec3 both = offsetAfter(2.0f, 3.0f);
    const vec3 firstAlone = offsetAfter(2.0f, 0.0f);
    const vec3 secondAlone = offsetAfter(1e-6f, 3.0f);
    // If no impulse moved anything, the sum below would hold as 0 = 0 + 0.
    EXPECT_GT(math::Length(secondAlone), 0.0f);
    EXPECT_NEAR(math::Distance(both, firstAlone + secondAlone), 0.0f, 1e-5f);
}

TEST_F(OrbitAndImpulseTest, ShakesAreTheSameOnEveryRunWithTheSameSeed) {
    auto track = [](int seed) {
        FreshWorld();
        ShakeRig rig;
        // Set before the impulse, which draws its noise from the seeded sequence.
        rig.source->seed = seed;
        rig.source->GenerateImpulse(5.0f);
        std::vector<vec3> path;
        for (int i = 0; i < 10; ++i) {
            rig.main.brain->ManualUpdate(1.0f / 60.0f);
            path.push_back(rig.main.position());
        }
        return path;
    };
    // The paths are compared bit for bit over ten frames; another seed must give another path.
    EXPECT_EQ(track(3), track(3));
    EXPECT_NE(track(3), track(4));
}

TEST_F(OrbitAndImpulseTest, NonFiniteOrZeroStrengthDoesNotShake) {
    ShakeRig rig;
    rig.source->GenerateImpulse(0.0f);
    rig.source->GenerateImpulse(std::numeric_limits<float>::infinity());
    EXPECT_FALSE(rig.source->isShaking());
    // The captured log was cleared at the start, so the message comes from this test.
    EXPECT_TRUE(Log::Contains("ignored an impulse"));
}

}  // namespace
