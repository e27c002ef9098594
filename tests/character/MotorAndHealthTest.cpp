/*
 * Drives the rider's motor and health in a running level and checks what they do to the physics
 * bodies and to the game state. The fixture starts the level and lets the rider settle first,
 * because a jump needs ground contact. Jumps go in as touch input once and as a direct motor call
 * once; gravity and damage are exercised through direct calls. Deaths are judged by the global
 * game-over flag and by the body given to the thrown model.
 */
#include "run/GameScenario.h"

#include "character/CharacterHealth.h"
#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;
using game::CharacterMaster;
using game::Game;

namespace {

class Rider : public gametest::GameScenario {
protected:
    CharacterMaster* player = nullptr;
    void SetUp() override {
        GameScenario::SetUp();
        StartLevel();
        Frames(20);  // settled on the ground
        player = Game::instance->_player.Get();
        ASSERT_NE(player, nullptr);
    }
};

TEST_F(Rider, JumpsOnlyWhenGrounded) {
    game::CharacterMotor* motor = player->Motor();
    ASSERT_TRUE(motor->IsGrounded());
    EXPECT_NEAR(motor->_groundDistLeeway, 0.45f, 1e-3f) << "a quarter of the 1.8 high collider";

    const float y0 = player->transform()->position().y;
    Press({270, 300});
    Move({270, 420});  // a quick upward swipe
    Frames(3);
    // A rise of 0.2 is still less than the 0.45 leeway, so the grounded state is not asked for
    // until five frames later.
    EXPECT_GT(player->transform()->position().y, y0 + 0.2f);
    EXPECT_GT(motor->Body()->velocity().y, 5.0f);
    EXPECT_EQ(motor->Body()->velocity().z, 0.0f) << "a jump writes no forward speed";
    Frames(5);
    EXPECT_FALSE(motor->IsGrounded());

    // Airborne: a second swipe does nothing.
    Release({270, 420});
    const float vy = motor->Body()->velocity().y;
    // Called on the motor directly, so the refusal has to come from the motor itself. No frame
    // runs after the speed is read, which allows an exact comparison.
    motor->Jump(vec2(0.0f, 30.0f));
    EXPECT_EQ(motor->Body()->velocity().y, vy);
}

TEST_F(Rider, GravityOperationsChangeTheWorldAndTheBody) {
    game::CharacterMotor* motor = player->Motor();
    motor->SetGravity(0.0f);
    EXPECT_EQ(Physics::gravity(), vec3(0.0f));
    motor->SetGravity(-100.0f);
    EXPECT_EQ(Physics::gravity().y, -100.0f);
    motor->ResetGravity();
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-4f);
    motor->ToggleGravity(false);
    EXPECT_FALSE(motor->Body()->useGravity);
    EXPECT_EQ(motor->Body()->velocity(), vec3(0.0f));
}

TEST_F(Rider, TheFirstHurtKillsWithOneHit) {
    game::CharacterHealth* health = player->Health();
    ASSERT_EQ(health->_maxHits, 1);
    GameObject* model = health->_model.Get();
    ASSERT_NE(model, nullptr);
    // Taken before the hit, as the start point for measuring the model's flight.
    const vec3 before = model->transform()->position();
    health->Hurt(true);
    EXPECT_TRUE(Game::isGameOver);
    EXPECT_FALSE(player->gameObject()->activeSelf()) << "the rider's root goes inactive";
    EXPECT_EQ(model->transform()->parent(), nullptr) << "the model is thrown free";
    // The model can stay active only because it has left the root, which has just gone inactive.
    EXPECT_TRUE(model->activeInHierarchy());
    auto* body = model->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_NE(model->GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(body->mass, 10.0f);
    EXPECT_TRUE(body->freezeRotation);
    EXPECT_NEAR(body->velocity().z, 15.0f, 1e-3f) << "a trip throws it forwards: 150 / mass 10";
    EXPECT_EQ(Game::instance->levelMover->baseLevelMoveStep, 0.0f) << "the level stops";
    // Half a second at 60 frames per second: 15 units per second would cover about 7.5, so the
    // limit of 1 leaves ample room.
    Frames(30);
    EXPECT_GT(model->transform()->position().z, before.z + 1.0f) << "physics moves the model";
    // The missing first letter lets the search match both "Error" and "error".
    EXPECT_FALSE(Log::Contains("rror"));
}

TEST_F(Rider, WithThreeHitsTwoHurtsAreSurvivedWithAShortInvincibility) {
    game::CharacterHealth* health = player->Health();
    health->_maxHits = 3;
    // The level has already started with a single hit, so the remaining count is set along with
    // the maximum.
    health->_currentHitsRemaining = 3;
    health->Hurt(false);
    EXPECT_TRUE(health->IsInvincible());
    EXPECT_EQ(health->invincibilityTime, 1.0f);
    // Lands while the rider is invincible and still costs a hit, 3 - 2 = 1: Hurt itself does not
    // hold back during that time.
    health->Hurt(false);
    EXPECT_EQ(health->_currentHitsRemaining, 1);
    EXPECT_FALSE(Game::isGameOver);
    // At double speed the one second is over after 30 frames, so 40 are enough.
    Frames(40);  // two periods share one timer: it runs twice as fast
    EXPECT_FALSE(health->IsInvincible());
    EXPECT_TRUE(player->gameObject()->activeSelf());
    health->Hurt(false);
    EXPECT_TRUE(Game::isGameOver) << "the third hurt kills";
    EXPECT_LT(health->_model->GetComponent<Rigidbody>()->velocity().z, 0.0f) << "a knock-back throws it backwards";
}

}  // namespace
