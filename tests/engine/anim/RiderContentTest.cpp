/*
 * Checks the rider's animation controller and its clips against a bare skeleton built in code,
 * with no mesh or rendering. The fixture builds the joints, adds an animator and loads the real
 * controller file; tests then set parameters, step time in 60 Hz frames and look at the current
 * state, the log or the joint rotations. State and parameters carry over between steps inside a
 * test, so the order of the steps matters. Renaming a joint, state or parameter in the content
 * without changing it here makes these tests fail.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"

using namespace engine;
using namespace animtest;

namespace {

constexpr float kFrameDt = 1.0f / 60.0f;

// The rider model's joints, by the names the clips are written against.
GameObject* BuildRider() {
    GameObject* model = GameObject::Create("Model");
    // Positions are relative to the parent, so heights add up down the chain. A foot ends at 0.95
    // - 0.05 - 0.42 - 0.42 = 0.06, just above the board at 0.05.
    auto add = [](const char* name, GameObject* parent, vec3 at) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->transform()->SetLocalPosition(at);
        return go;
    };
    add("Board", model, {0, 0.05f, 0});
    GameObject* hips = add("Hips", model, {0, 0.95f, 0});
    GameObject* spine = add("Spine", hips, {0, 0.15f, 0});
    GameObject* chest = add("Chest", spine, {0, 0.3f, 0});
    GameObject* head = add("Head", chest, {0, 0.3f, 0});
    add("HAT", head, {0, 0.25f, 0});
    add("BACK", chest, {0, 0.1f, -0.15f});
    for (const char* side : {"L", "R"}) {
        // Mirrors the shoulders and hips: "L" puts the upper arm at x = -0.22, "R" at +0.22.
        // Joints further down a limb have x = 0 and inherit the side from their parent.
        const float x = side[0] == 'L' ? -1.0f : 1.0f;
        const std::string s = side;
        GameObject* upper = add(("UpperArm_" + s).c_str(), chest, {0.22f * x, 0.22f, 0});
        GameObject* lower = add(("LowerArm_" + s).c_str(), upper, {0, -0.3f, 0});
        add(("Hand_" + s).c_str(), lower, {0, -0.28f, 0});
        add(("ARM_" + s).c_str(), lower, {0, -0.15f, 0});
        GameObject* thigh = add(("UpperLeg_" + s).c_str(), hips, {0.12f * x, -0.05f, 0});
        GameObject* shin = add(("LowerLeg_" + s).c_str(), thigh, {0, -0.42f, 0});
        add(("Foot_" + s).c_str(), shin, {0, -0.42f, 0.05f});
        add(("LEG_" + s).c_str(), shin, {0, -0.2f, 0});
    }
    return model;
}

class RiderContent : public ::testing::Test {
protected:
    // The world is reset before anything is created in it, and the joints exist before the
    // animator is added to their root.
    void SetUp() override {
        FreshWorld();
        model = BuildRider();
        animator = model->AddComponent<Animator>();
        animator->controller = Assets::Load<AnimatorController>("assets/anim/Rider.json");
    }
    void Run(float seconds) {
        // Adding 1/60 repeatedly is inexact in float. Without the small margin, a sum that lands
        // just under the target would run one frame too many; with it, 0.5 s is 30 frames.
        for (float t = 0; t < seconds - 1e-5f; t += kFrameDt) animator->Evaluate(kFrameDt);
    }
    GameObject* model = nullptr;
    Animator* animator = nullptr;
};

TEST_F(RiderContent, EveryParameterTheGameSetsExistsWithItsKind) {
    const std::vector<std::pair<const char*, AnimatorParameterType>> table = {
        {"IsGrounded", AnimatorParameterType::Bool},    {"Horizontal", AnimatorParameterType::Float},
        {"Jump", AnimatorParameterType::Trigger},       {"PushOff", AnimatorParameterType::Trigger},
        {"TrickJump", AnimatorParameterType::Trigger},  {"TrickMode", AnimatorParameterType::Bool},
        {"TrickSuccess", AnimatorParameterType::Trigger}, {"FailTrick", AnimatorParameterType::Trigger},
        {"Hurt", AnimatorParameterType::Trigger},       {"Death", AnimatorParameterType::Trigger},
        {"AnimationID", AnimatorParameterType::Int},
    };
    const auto& c = *animator->controller;
    for (const auto& [name, type] : table) {
        const int i = c.FindParameter(name);
        // Has to stop the test on failure, because a negative result would become a huge index on
        // the next line.
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(c.parameters[static_cast<std::size_t>(i)].type, type) << name;
    }
    for (const char* state : {"Ride", "PushOff", "Jump", "Air", "TrickJump", "Trick", "TrickSuccess", "FailTrick", "Hurt",
                              "Death", "Win"})
        EXPECT_GE(c.FindState(state), 0) << state;
}

TEST_F(RiderContent, EveryClipFindsItsJointsOnTheRiderModel) {
    // A joint that cannot be found is logged and not thrown, so playing each state for half a
    // second and then reading the log is what reveals it. Any other captured message fails the
    // test too.
    for (const auto& s : animator->controller->states) {
        animator->Play(s.name);
        Run(0.5f);
    }
    for (const auto& e : Log::Captured()) ADD_FAILURE() << e.text;
}

TEST_F(RiderContent, ARunThroughTheGamesParameterChanges) {
    Transform* hips = model->transform()->Find("Hips");
    // Taken before the first Evaluate, while the hips still have their bind rotation; later it
    // would already contain a pose.
    const quat hipsBind = hips->localRotation();
    struct Step {
        std::function<void(Animator*)> act;
        float seconds;
        const char* state;
        int animationId;
    };
    // One continuous session: each step starts in the state the previous one left. Steps that do
    // nothing check that a state is left by itself, as when PushOff has gone back to Ride a second
    // later. IsGrounded and TrickMode keep their values until a later step changes them.
    const std::vector<Step> steps = {
        {[](Animator*) {}, 0.2f, "Ride", 0},
        {[](Animator* a) { a->SetTrigger("PushOff"); }, 0.3f, "PushOff", 1},
        {[](Animator*) {}, 1.0f, "Ride", 0},
        {[](Animator* a) { a->SetTrigger("Jump"); a->SetBool("IsGrounded", false); }, 0.2f, "Jump", 2},
        {[](Animator*) {}, 0.5f, "Air", 3},
        {[](Animator* a) { a->SetBool("IsGrounded", true); }, 0.3f, "Ride", 0},
        // At a ramp the launch fires both triggers in one frame; the jump must not replay later.
        {[](Animator* a) { a->SetTrigger("TrickJump"); a->SetTrigger("Jump"); a->SetBool("IsGrounded", false); }, 0.5f, "TrickJump", 4},
        {[](Animator* a) { a->SetBool("TrickMode", true); }, 0.6f, "Trick", 5},
        {[](Animator* a) { a->SetBool("TrickMode", false); }, 0.5f, "Air", 3},
        {[](Animator* a) { a->SetBool("IsGrounded", true); a->SetTrigger("TrickSuccess"); }, 0.3f, "TrickSuccess", 6},
        {[](Animator*) {}, 1.5f, "Ride", 0},
        {[](Animator* a) { a->SetTrigger("FailTrick"); }, 0.3f, "FailTrick", 7},
        {[](Animator*) {}, 1.5f, "Ride", 0},
        {[](Animator* a) { a->SetTrigger("Hurt"); }, 2.0f, "Hurt", 8},
    };
    for (const auto& s : steps) {
        s.act(animator);
        Run(s.seconds);
        EXPECT_EQ(animator->currentStateName(), s.state);
        // No step writes AnimationID, so the number has to follow from the state the animator is
        // in.
        EXPECT_EQ(animator->GetInteger("AnimationID"), s.animationId) << s.state;
    }
    // Tripped: the upper body pitches forwards (+z) and stays down.
    const vec3 up = (hips->localRotation() * math::Inverse(hipsBind)) * vec3(0, 1, 0);
    // Multiplying by the inverse bind leaves just the change made by the clip. For a pure forward
    // pitch, z is the sine of the angle, so 0.5 means more than 30 degrees.
    EXPECT_GT(up.z, 0.5f);
}

TEST_F(RiderContent, SteeringLeansTheRiderAndTheTrickSpinsTheWholeModel) {
    Transform* hips = model->transform()->Find("Hips");
    animator->SetFloat("Horizontal", -1.0f);
    Run(0.3f);
    // The x of the tilted up vector is the sine of a sideways lean: 0.2 is about 11.5 degrees. The
    // second run starts from the left lean, so it also has to cross over to the right within 0.3
    // s.
    EXPECT_LT((hips->localRotation() * vec3(0, 1, 0)).x, -0.2f);  // leaning into a left turn
    animator->SetFloat("Horizontal", 1.0f);
    Run(0.3f);
    EXPECT_GT((hips->localRotation() * vec3(0, 1, 0)).x, 0.2f);

    animator->SetTrigger("TrickJump");
    animator->SetBool("TrickMode", true);
    Run(0.5f);
    // Stops here if the trick is not running, since the headings below would then say nothing
    // about the spin.
    ASSERT_EQ(animator->currentStateName(), "Trick");
    std::vector<float> headings;
    for (int i = 0; i < 4; ++i) {
        Run(0.25f);
        // Reads the model's root and not a joint. The board and the hips are both its children, so
        // a turn of the root carries them along.
        const vec3 f = model->transform()->localRotation() * vec3(0, 0, 1);
        headings.push_back(math::Degrees(std::atan2(f.x, f.z)));
    }
    // A quarter turn every quarter second, board and all.
    for (std::size_t i = 1; i < headings.size(); ++i) {
        float step = headings[i] - headings[i - 1];
        // atan2 jumps from 180 to -180 degrees. Going from 170 to -100 gives -270, which becomes
        // 90 after adding a full turn. Just this direction needs handling because the expected
        // turn is positive.
        if (step < -180) step += 360;
        EXPECT_NEAR(step, 90.0f, 1.0f);
    }
}

}  // namespace
