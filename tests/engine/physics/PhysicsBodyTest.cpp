// Bodies against analytic expectations: fall, written velocities, gravity switches, drag, impulses,
// frozen rotation, kinematic bodies, bad values and determinism.
#include <cmath>
#include <limits>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

// Drives single rigid bodies through a world of fixed steps and compares the outcome with values
// worked out by hand. Ball makes a sphere of radius 0.5 with a Rigidbody; a test then changes that
// body, advances the world with Steps and reads transform and velocity back. One step is 0.02 s,
// so Steps(50) is one second, and the expected numbers rest on that. Gravity is shared by the
// whole world, while mass, drag and the gravity switch belong to one body.
class BodyTest : public pdtest::PhysicsTest {
protected:
    Rigidbody* Ball(vec3 position) {
        auto* go = GameObject::Create("ball");
        go->transform()->SetPosition(position);
        go->AddComponent<SphereCollider>()->radius = 0.5f;
        return go->AddComponent<Rigidbody>();
    }
};

// The 1 % band is narrow enough to test the integration itself. Adding a full step of gravity
// before each move would fall 9.81 * 0.0004 * 1275 = 5.003 in 50 steps, 2 % beyond 4.905, and
// fail.
TEST_F(BodyTest, FreeFallOverOneSecondMatchesHalfGTSquared) {
    Rigidbody* rb = Ball({0, 100, 0});
    Steps(50);
    const float fallen = 100.0f - rb->transform()->position().y;
    EXPECT_NEAR(fallen, 0.5f * 9.81f, 0.01f * 0.5f * 9.81f);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f * 9.81f);
    EXPECT_NEAR(rb->transform()->position().x, 0.0f, 1e-6f);
}

TEST_F(BodyTest, VelocityWrittenEveryStepMovesExactlyThatFar) {
    Rigidbody* rb = Ball({0, 10, 0});
    rb->useGravity = false;
    const vec3 v(3.0f, -1.5f, 10.0f);
    for (int i = 0; i < 100; ++i) {
        rb->SetVelocity(v);
        Steps(1);
    }
    const vec3 p = rb->transform()->position();
    EXPECT_NEAR(p.x, 3.0f * 2.0f, 1e-3f);
    EXPECT_NEAR(p.y, 10.0f - 1.5f * 2.0f, 1e-3f);
    EXPECT_NEAR(p.z, 10.0f * 2.0f, 1e-3f);
}

TEST_F(BodyTest, WrittenSidewaysVelocityWithGravityKeepsItsSidewaysPath) {
    // The motor's pattern: sideways and forward written, vertical left to gravity.
    Rigidbody* rb = Ball({0, 100, 0});
    // Reading y back each time lets the fall build up; writing a fixed y would wipe out what
    // gravity had added. One second gives x = 2, z = 10 and a drop of 4.905.
    for (int i = 0; i < 50; ++i) {
        rb->SetVelocity({2.0f, rb->velocity().y, 10.0f});
        Steps(1);
    }
    EXPECT_NEAR(rb->transform()->position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(rb->transform()->position().z, 10.0f, 1e-3f);
    EXPECT_NEAR(100.0f - rb->transform()->position().y, 0.5f * 9.81f, 0.05f);
}

TEST_F(BodyTest, ZeroGravityKeepsALaunchedBodysVerticalSpeed) {
    Rigidbody* rb = Ball({0, 0, 0});
    const vec3 start = Physics::gravity();
    Physics::SetGravity({0, 0, 0});
    rb->SetVelocity({0, 12.0f, 0});
    Steps(100);
    EXPECT_FLOAT_EQ(rb->velocity().y, 12.0f);
    EXPECT_NEAR(rb->transform()->position().y, 24.0f, 1e-3f);
    // Strong gravity and back again, as trick mode does; the start value is restored exactly.
    Physics::SetGravity({0, -100, 0});
    Steps(10);
    EXPECT_NEAR(rb->velocity().y, 12.0f - 100.0f * 0.2f, 1e-3f);
    Physics::SetGravity(start);
    EXPECT_EQ(Physics::gravity(), vec3(0, -9.81f, 0));
}

// Half a second of falling is 0.5 * 9.81 * 0.25 = 1.23, which puts the falling ball near 8.77,
// under the limit of 9. The same limit serves the floating ball once its switch is back on.
TEST_F(BodyTest, UseGravityOffIsPerBody) {
    Rigidbody* floating = Ball({0, 10, 0});
    Rigidbody* falling = Ball({5, 10, 0});
    floating->useGravity = false;
    Steps(25);
    EXPECT_FLOAT_EQ(floating->transform()->position().y, 10.0f);
    EXPECT_LT(falling->transform()->position().y, 9.0f);
    // Switched back on later, it falls from where it is.
    floating->useGravity = true;
    Steps(25);
    EXPECT_LT(floating->transform()->position().y, 9.0f);
}

TEST_F(BodyTest, FrozenRotationKeepsOrientationAfterAnOffCentreImpulse) {
    auto* go = GameObject::Create("model");
    go->transform()->SetPosition({0, 5, 0});
    go->transform()->SetEulerAngles({0, 30, 0});
    const quat before = go->transform()->rotation();
    go->AddComponent<BoxCollider>()->size = {1, 2, 1};
    auto* rb = go->AddComponent<Rigidbody>();
    rb->freezeRotation = true;
    // The push acts 1 above the origin, at the box's top face, so it also turns the box about x:
    // (0, 1, 0) x (0, 0, 50) = (50, 0, 0). Frozen rotation must drop that turn and still keep the
    // push along z.
    rb->AddForceAtPosition({0, 0, 50}, go->transform()->position() + vec3(0, 1, 0), ForceMode::Impulse);
    Steps(30);
    const quat after = go->transform()->rotation();
    EXPECT_NEAR(std::fabs(math::Dot(before, after)), 1.0f, 1e-6f);
    EXPECT_GT(go->transform()->position().z, 10.0f);

    // The same push without frozen rotation turns the body: the check above is not vacuous.
    auto* free = GameObject::Create("free");
    free->transform()->SetPosition({10, 5, 0});
    free->AddComponent<BoxCollider>()->size = {1, 2, 1};
    auto* frb = free->AddComponent<Rigidbody>();
    frb->AddForceAtPosition({0, 0, 50}, free->transform()->position() + vec3(0, 1, 0), ForceMode::Impulse);
    Steps(30);
    // This body was never given a rotation, so the identity stands for its start. The dot product
    // is the cosine of half the angle, and 0.99 corresponds to a turn of about 16 degrees.
    EXPECT_LT(std::fabs(math::Dot(quat(1, 0, 0, 0), free->transform()->rotation())), 0.99f);
}

// Each step multiplies the speed by 1 - 0.5 * 0.02 = 0.99, so 50 steps take 10 down to about 6.05.
TEST_F(BodyTest, DragSlowsByItsFactorEachStep) {
    Rigidbody* rb = Ball({0, 0, 0});
    rb->useGravity = false;
    rb->drag = 0.5f;
    rb->SetVelocity({10, 0, 0});
    Steps(50);
    const float expected = 10.0f * std::pow(1.0f - 0.5f * 0.02f, 50.0f);
    EXPECT_NEAR(rb->velocity().x, expected, 1e-3f);
    // Position is the sum of the damped per-step speeds.
    const float q = 1.0f - 0.5f * 0.02f;
    // Sum of the series 0.2 * (q + q^2 + ... + q^50), about 7.82. It starts at q and not at 1
    // because the speed is damped before the first move.
    const float distance = 10.0f * 0.02f * q * (1.0f - std::pow(q, 50.0f)) / (1.0f - q);
    EXPECT_NEAR(rb->transform()->position().x, distance, 1e-3f);
}

// The velocity is read before any step, so 150 / 10 = 15 must already be there. Mass is set before
// the impulse because the division happens at that moment.
TEST_F(BodyTest, ImpulseChangesVelocityByImpulseOverMassAtOnce) {
    // The death sequence: body added to a model at run time, mass and drag set, then thrown.
    auto* model = GameObject::Create("model");
    model->transform()->SetPosition({0, 50, 0});
    model->AddComponent<BoxCollider>();
    auto* rb = model->AddComponent<Rigidbody>();
    rb->mass = 10.0f;
    rb->drag = 0.5f;
    rb->freezeRotation = true;
    rb->AddForce({0, 20, 150}, ForceMode::Impulse);
    EXPECT_EQ(rb->velocity(), vec3(0, 2, 15));
    Steps(1);
    // Drag 0.5 takes 1 % off per step before the move.
    EXPECT_NEAR(rb->transform()->position().z, 15.0f * 0.99f * 0.02f, 1e-4f);
}

TEST_F(BodyTest, ForceModesAct) {
    struct Case { ForceMode mode; vec3 expectedVelocity; } cases[] = {
        {ForceMode::Impulse, {0, 0, 2}},         // 4 / mass 2
        {ForceMode::VelocityChange, {0, 0, 4}},
        {ForceMode::Force, {0, 0, 2 * 0.02f}},   // 4 / 2 over one step
        {ForceMode::Acceleration, {0, 0, 4 * 0.02f}},
    };
    for (const auto& c : cases) {
        World::Get().Clear();
        Rigidbody* rb = Ball({0, 0, 0});
        rb->useGravity = false;
        rb->mass = 2.0f;
        rb->AddForce({0, 0, 4}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().z, c.expectedVelocity.z, 1e-5f) << int(c.mode);
        Steps(1);  // a continuous force lasts one step only
        EXPECT_NEAR(rb->velocity().z, c.expectedVelocity.z, 1e-5f) << int(c.mode);
    }
}

TEST_F(BodyTest, VelocityWrittenAfterALongRestIsUsed) {
    auto* ground = Box("ground", {0, -0.5f, 0}, {50, 1, 50});
    (void)ground;
    Rigidbody* rb = Ball({0, 0.5f, 0});
    Steps(300);  // long enough for any sleeping scheme
    rb->SetVelocity({4, 0, 0});
    Steps(1);
    // A step at speed 4 covers 0.08; the limit of 0.05 leaves room for friction with the ground
    // and still fails for a body that ignores the write.
    EXPECT_GT(rb->transform()->position().x, 0.05f);
}

// At speed 5 the ten steps would carry a dynamic body 1 along x. The query after the move runs
// without a step: the box at its old place ends at x = 0.5, so a hit at x = 3 means the new
// transform was used.
TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndIgnoresGravityAndVelocity) {
    auto* go = GameObject::Create("platform");
    go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->SetVelocity({5, 0, 0});
    Steps(10);
    EXPECT_EQ(go->transform()->position(), vec3(0, 0, 0));
    go->transform()->SetPosition({3, 0, 0});
    auto hits = Physics::OverlapSphere({3, 0, 0}, 0.1f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], go->GetComponent<BoxCollider>());
}

TEST_F(BodyTest, KinematicBodyPushesADynamicOne) {
    auto* pusher = GameObject::Create("pusher");
    pusher->AddComponent<BoxCollider>()->size = {1, 1, 1};
    pusher->AddComponent<Rigidbody>()->isKinematic = true;
    Rigidbody* ball = Ball({1.2f, 0, 0});
    ball->useGravity = false;
    for (int i = 0; i < 50; ++i) {
        // 0.04 per step is a speed of 2. The pusher's face starts at 0.5, meets the ball's near
        // side at 0.7 when i = 5 and ends at 2.46.
        pusher->transform()->SetPosition({0.04f * float(i), 0, 0});
        Steps(1);
    }
    EXPECT_GT(ball->transform()->position().x, 2.0f);
}

// A refused call leaves the earlier value in place, for the velocity as for gravity. Mass and drag
// are written straight to the body, and the warning about mass is looked for after the steps.
TEST_F(BodyTest, BadValuesAreRefusedOrClampedWithAWarning) {
    Rigidbody* rb = Ball({0, 0, 0});
    rb->SetVelocity({1, 2, 3});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rb->SetVelocity({nan, 0, 0});
    EXPECT_EQ(rb->velocity(), vec3(1, 2, 3));
    rb->AddForce({0, std::numeric_limits<float>::infinity(), 0}, ForceMode::Impulse);
    EXPECT_EQ(rb->velocity(), vec3(1, 2, 3));
    Physics::SetGravity({0, nan, 0});
    EXPECT_EQ(Physics::gravity(), vec3(0, -9.81f, 0));
    rb->mass = -5.0f;
    rb->drag = nan;
    Steps(5);
    EXPECT_TRUE(std::isfinite(rb->transform()->position().y));
    EXPECT_TRUE(Log::Contains("refused a velocity"));
    EXPECT_TRUE(Log::Contains("mass must be between"));
}

TEST_F(BodyTest, BodyWithoutColliderStillFalls) {
    auto* go = GameObject::Create("point");
    go->transform()->SetPosition({0, 10, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    Steps(50);
    EXPECT_NEAR(10.0f - go->transform()->position().y, 0.5f * 9.81f, 0.05f);
    EXPECT_TRUE(Physics::OverlapSphere({0, go->transform()->position().y, 0}, 1.0f).empty());
    (void)rb;
}

// Two runs of the same scene give the same placements to the last bit.
TEST_F(BodyTest, SameInputsGiveTheSameResult) {
    // Clearing first gives both runs the same empty world. Positions are returned instead of
    // bodies because the second run clears away the first run's bodies.
    auto run = [&] {
        World::Get().Clear();
        Box("ground", {0, -0.5f, 0}, {40, 1, 40});
        Box("ramp", {0, 0.5f, 5}, {4, 1, 4});
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 8; ++i) {
            auto* rb = Ball({float(i % 3) * 0.7f, 2.0f + float(i), float(i) * 0.6f});
            rb->SetVelocity({0.3f * float(i), 0, 1.0f});
            bodies.push_back(rb);
        }
        Steps(200);
        std::vector<vec3> out;
        for (auto* rb : bodies) out.push_back(rb->transform()->position());
        return out;
    };
    const auto a = run();
    const auto b = run();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST_F(BodyTest, DisablingABodyLeavesItsColliderStaticWhereItIs) {
    Rigidbody* rb = Ball({0, 10, 0});
    Steps(10);
    const float y = rb->transform()->position().y;
    rb->SetEnabled(false);
    Steps(10);
    EXPECT_FLOAT_EQ(rb->transform()->position().y, y);
    EXPECT_EQ(Physics::OverlapSphere({0, y, 0}, 0.1f).size(), 1u);
    rb->SetEnabled(true);
    Steps(10);
    // Ten steps from rest would fall only about 0.2. Passing 0.5 needs the speed of about 1.96
    // from before the switch-off: 1.96 * 0.2 + 0.2 = 0.59.
    EXPECT_LT(rb->transform()->position().y, y - 0.5f);
}

}  // namespace
