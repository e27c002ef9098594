// Moving obstacles, steady spin, random looks, self-removing effects and the parallax sky camera.
#include <cmath>

#include "LevelScenario.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "level/ConstantRotate.h"
#include "level/DestroyParticlesWhenFinished.h"
#include "level/MovingObstacle.h"
#include "level/ObjectRandomiser.h"
#include "level/Skybox3D.h"

namespace leveltest {
namespace {

using namespace engine;
using game::DynamicObstacleType;
using game::MovingObstacle;

class DressingTest : public LevelScenario {
protected:
    void SetUp() override {
        LevelScenario::SetUp();
        Load("Endless");
        Frames(1);
    }
    // A hidden obstacle high above the track, revealed later by the test as a trigger would.
    static MovingObstacle* MakeObstacle(DynamicObstacleType type, float speed) {
        GameObject* go = GameObject::Create("Obstacle");
        // Inactive while it is built, so the type and speed are in place when the obstacle first
        // wakes. That first activation below makes the obstacle hide itself again, so callers get
        // an inactive object and can still set bounds or rates before they reveal it.
        go->SetActive(false);
        go->transform()->SetPosition(vec3(0, 50, 60));
        auto* body = go->AddComponent<Rigidbody>();
        // With the body's own gravity off, the fall in the drop test has to come from the
        // obstacle.
        body->useGravity = false;
        auto* obstacle = go->AddComponent<MovingObstacle>();
        obstacle->obstacleType = type;
        obstacle->_obstacleMoveSpeed = speed;
        go->SetActive(true);
        return obstacle;
    }
};

TEST_F(DressingTest, AForwardObstacleHidesAndWaitsForTheFirstTap) {
    MovingObstacle* obstacle = MakeObstacle(DynamicObstacleType::FORWARD, 5);
    EXPECT_FALSE(obstacle->gameObject()->activeSelf()) << "hidden when created";
    obstacle->gameObject()->SetActive(true);
    // A revealed obstacle must hold its place for a full second without a tap, otherwise the
    // movement checked below could have begun on reveal.
    Seconds(1.0);
    EXPECT_NEAR(obstacle->transform()->position().z, 60.0f, 1e-4f);
    Tap();
    Seconds(1.0);
    const vec3 v = obstacle->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.z, -5.0f, 1e-4f);
    EXPECT_NEAR(v.y, 1.6f, 1e-4f);
    // Five units a second from z 60 gives about 55 after one second; 56 leaves room for the frame
    // in which the movement starts.
    EXPECT_LT(obstacle->transform()->position().z, 56.0f);
}

TEST_F(DressingTest, ASideToSideObstacleTurnsAtItsBounds) {
    MovingObstacle* obstacle = MakeObstacle(DynamicObstacleType::SIDETOSIDE, 4);
    obstacle->_leftBound = -2;
    obstacle->_rightBound = 2;
    obstacle->gameObject()->SetActive(true);
    Tap();
    float lowest = 0, highest = 0;
    int turns = 0;
    // The direction is kept as the sign of the speed field itself, so a change in that field from
    // one frame to the next counts as one turn.
    float lastSpeed = obstacle->_obstacleMoveSpeed;
    for (int i = 0; i < 360; ++i) {
        Frames(1);
        const float x = obstacle->transform()->position().x;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        if (obstacle->_obstacleMoveSpeed != lastSpeed) ++turns;
        lastSpeed = obstacle->_obstacleMoveSpeed;
        // Outside its bounds its speed has just flipped, pointing back inside.
        if (x > 2) {
            EXPECT_LT(obstacle->_obstacleMoveSpeed, 0);
        } else if (x < -2) {
            EXPECT_GT(obstacle->_obstacleMoveSpeed, 0);
        }
    }
    // From x 0 at 4 units a second the first bound is half a second away and each crossing takes
    // one second, so four turns need about 3.5 seconds.
    EXPECT_GE(turns, 4);
    // The turn comes only after a bound has been passed, hence half a unit of slack beyond 2 on
    // either side.
    EXPECT_LT(highest, 2.5f);
    EXPECT_GT(lowest, -2.5f);
}

TEST_F(DressingTest, DropFallsAndRotateGetsOneSpinnerWithTheObstaclesRate) {
    MovingObstacle* drop = MakeObstacle(DynamicObstacleType::DROP, 0);
    drop->gameObject()->SetActive(true);
    MovingObstacle* spin = MakeObstacle(DynamicObstacleType::ROTATE, 0);
    spin->_rotationsPerMinute = vec3(0, 10, 0);
    spin->_isRotationInverted = true;
    spin->gameObject()->SetActive(true);
    Seconds(1.0);
    // The start height is 50, so this asks for a fall of more than 3 units within the second.
    EXPECT_LT(drop->transform()->position().y, 47.0f);
    ASSERT_EQ(spin->gameObject()->GetComponents<game::ConstantRotate>().size(), 1u);
    EXPECT_EQ(spin->constantRotate->_rotationsPerMinute, vec3(0, -10, 0));
    // Hiding and showing the obstacle again must reuse its spinner; a second one would add its own
    // turn to the first.
    spin->gameObject()->SetActive(false);
    spin->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(spin->gameObject()->GetComponents<game::ConstantRotate>().size(), 1u);
}

TEST_F(DressingTest, TenTurnsPerMinuteAboutYAreSixtyDegreesASecondEitherWay) {
    for (bool inverted : {false, true}) {
        GameObject* go = GameObject::Create("Spinner");
        go->SetActive(false);
        auto* rotate = go->AddComponent<game::ConstantRotate>();
        rotate->_rotationsPerMinute = vec3(0, 10, 0);
        rotate->_isInverted = inverted;
        go->SetActive(true);
        Frames(1);  // Start
        const quat before = go->transform()->rotation();
        // The expected angle is scaled by the fixed time that really passed, since Seconds may not
        // cover exactly one second of fixed steps.
        const double t0 = Time::fixedTime;
        Seconds(1.0);
        const float seconds = static_cast<float>(Time::fixedTime - t0);
        // Rotation after times the inverse of rotation before leaves only the turn made in
        // between, whatever the starting pose.
        const quat turn = go->transform()->rotation() * math::Inverse(before);
        // The angle carries no direction, so the sign comes from the axis: 10 turns a minute is
        // 3600 degrees in 60 seconds, +60 a second, or -60 when the axis points down.
        const float degrees = math::Degrees(math::Angle(turn)) * std::copysign(1.0f, math::Axis(turn).y);
        EXPECT_NEAR(degrees, (inverted ? -60.0f : 60.0f) * seconds, 0.05f) << (inverted ? "inverted" : "");
        EXPECT_NEAR(std::abs(math::Axis(turn).y), 1.0f, 1e-3f);
    }
}

TEST_F(DressingTest, EachSceneryCopyShowsExactlyOneLookAtAWholeAngle) {
    for (const auto& ref : Pooler()->poolDictionary.at("Scenery")) {
        GameObject* go = ref.Get();
        int shown = 0;
        // Counts activeSelf because a pooled copy may itself be inactive, which would make every
        // child inactive in the hierarchy.
        for (Transform* child : go->transform()->children()) shown += child->gameObject()->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        auto* randomiser = go->GetComponent<game::ObjectRandomiser>();
        EXPECT_GE(randomiser->_scaleFactor, 0.9f);
        EXPECT_LE(randomiser->_scaleFactor, 1.1f);
        EXPECT_NEAR(go->transform()->localScale().x, randomiser->_scaleFactor, 1e-5f);
        const float y = randomiser->_randomRotation.y;
        EXPECT_EQ(y, std::round(y));
        EXPECT_TRUE(y >= 0 && y < 360);
    }
    // Every child can be the one shown.
    bool seen[3] = {false, false, false};
    // If the three looks are equally likely, the chance that 60 copies miss one of them is about 3
    // * (2/3)^60, below one in a billion.
    for (int i = 0; i < 60; ++i) {
        GameObject* copy = Instantiate(Prototype("templates/level/Scenery"));
        seen[copy->GetComponent<game::ObjectRandomiser>()->_objectToActivateID] = true;
        Destroy(copy);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(DressingTest, AnEffectRemovesItselfWhenItsParticlesHavePlayed) {
    GameObject* effect = GameObject::Create("Effect");
    effect->SetActive(false);
    GameObject* particles = GameObject::Create("Particles", effect->transform());
    auto* system = particles->AddComponent<ParticleSystem>();
    system->main.duration = 0.5f;
    effect->AddComponent<game::DestroyParticlesWhenFinished>();
    effect->SetActive(true);
    // The Ref turns false once the object is destroyed, while the raw pointer could not be tested
    // after that.
    Ref<GameObject> alive(effect);
    Seconds(0.4);
    EXPECT_TRUE(alive);
    // 0.6 seconds in all, just past the 0.5 second duration; the check at 0.4 shows that it did
    // not go early.
    Seconds(0.2);
    EXPECT_FALSE(alive);
}

TEST_F(DressingTest, TheSkyCameraTurnsWithTheMainCameraAndMovesAHundredthAsFar) {
    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    // Starts from a different value, so the check after activation proves that the sky component
    // changed it, and did so before any frame ran.
    main->clearFlags = CameraClearFlags::SolidColor;
    GameObject* sky = GameObject::Create("SkyCam");
    sky->SetActive(false);
    auto* skyCamera = sky->AddComponent<Camera>();
    skyCamera->depth = -2;
    sky->AddComponent<game::Skybox3D>();
    sky->SetActive(true);
    EXPECT_EQ(main->clearFlags, CameraClearFlags::Depth);

    main->transform()->SetPosition(vec3(3, 4, 500));
    main->transform()->SetRotation(math::AngleAxis(math::Radians(20.0f), vec3(1, 0, 0)));
    main->fieldOfView = 50;
    Frames(1);
    // Read after the frame, so the comparison holds even if something else moved the main camera
    // during it. A camera left at (3, 4, 500) puts the sky camera at (0.03, 0.04, 5).
    const vec3 mainPos = main->transform()->position();
    EXPECT_NEAR(math::Distance(sky->transform()->localPosition(), mainPos * 0.01f), 0.0f, 1e-4f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(math::Dot(sky->transform()->rotation(), main->transform()->rotation())), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(skyCamera->fieldOfView, main->fieldOfView);

    sky->SetActive(false);
    // A sky camera that still followed would go to z 9 instead of keeping its last place.
    main->transform()->SetPosition(vec3(0, 0, 900));
    Frames(1);
    EXPECT_NEAR(math::Distance(sky->transform()->localPosition(), mainPos * 0.01f), 0.0f, 1e-4f) << "unsubscribed while disabled";
}

}  // namespace
}  // namespace leveltest
