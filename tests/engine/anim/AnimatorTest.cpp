/*
 * Runs animators on a small joint hierarchy and checks which state they are in, what pose they
 * write and which parameters they change. Most tests build on one controller document, often
 * altering a field of it first, and then advance time by hand through Evaluate. The clips each
 * hold the spine at a constant rotation, so a pose tells which state or mix of states produced it.
 * One test lets the world run the frames instead, to fix the order between Update and animation.
 * The last one feeds damaged documents to the loader and checks its error messages.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/ChangeAnimationInt.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Reflection.h"

using namespace engine;
using namespace animtest;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: it empties the asset store, and the clips put there afterwards are what
        // the controllers find by path.
        FreshWorld();
        HoldClip("clips/Idle.json", {0, 0, 0});
        HoldClip("clips/Jump.json", {-20, 0, 0}, 0.5f);
        HoldClip("clips/Hurt.json", {40, 0, 0}, 0.5f);
        HoldClip("clips/LeanLeft.json", {0, 0, 30});
        HoldClip("clips/LeanRight.json", {0, 0, -30});
    }
    void Run(Animator* a, float seconds) {
        // The small slack keeps rounding in the summed time from adding a step: 0.2 s gives 12
        // steps, with t running from 0 to 11/60.
        for (float t = 0; t < seconds - 1e-5f; t += kDt) a->Evaluate(kDt);
    }
};

// Idle goes to Jump on a trigger, Jump returns to Idle when its clip has played out, and Hurt can
// be entered from any state but has no way out of its own. No transition has a duration, so the
// switches are immediate. Tests alter the document by index, with Idle as state 0, Jump as state 1
// and the Jump trigger as parameter 0, so reordering the entries would break them.
json JumpController() {
    return {{"parameters", json::array({{{"name", "Jump"}, {"type", "trigger"}},
                                        {{"name", "Hurt"}, {"type", "trigger"}},
                                        {{"name", "Mode"}, {"type", "int"}, {"default", 0}},
                                        {{"name", "Speed"}, {"type", "float"}},
                                        {{"name", "Grounded"}, {"type", "bool"}, {"default", true}}})},
            {"defaultState", "Idle"},
            {"states", json::array({
                           {{"name", "Idle"}, {"clip", "clips/Idle.json"},
                            {"transitions", json::array({{{"to", "Jump"}, {"conditions", json::array({{{"parameter", "Jump"}, {"mode", "If"}}})}}})}},
                           {{"name", "Jump"}, {"clip", "clips/Jump.json"}, {"loop", false},
                            {"transitions", json::array({{{"to", "Idle"}, {"exitTime", 1.0}}})}},
                           {{"name", "Hurt"}, {"clip", "clips/Hurt.json"}, {"loop", false}},
                       })},
            {"anyStateTransitions", json::array({{{"to", "Hurt"}, {"conditions", json::array({{{"parameter", "Hurt"}, {"mode", "If"}}})}}})}};
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesItOnce) {
    Rig rig;
    rig.animator->controller = Controller(JumpController());
    // The first evaluation brings the animator into its default state before any trigger is set.
    rig.animator->Evaluate(kDt);
    EXPECT_EQ(rig.animator->currentStateName(), "Idle");

    rig.animator->SetTrigger("Jump");
    rig.animator->Evaluate(kDt);
    EXPECT_EQ(rig.animator->currentStateName(), "Jump");
    // The full Jump pose is there in the same step that took the trigger, because the transition
    // has no fade.
    EXPECT_NEAR(AngleBetween(rig.spine->localRotation(), math::EulerDegrees({-20, 0, 0})), 0.0f, 0.01f);

    // Jump plays out (0.5 s) and returns to Idle; the used trigger does not jump again.
    Run(rig.animator, 1.0f);
    EXPECT_EQ(rig.animator->currentStateName(), "Idle");
    // A trigger left set would start a second jump within this time, since Idle reacts to it at
    // once.
    Run(rig.animator, 0.5f);
    EXPECT_EQ(rig.animator->currentStateName(), "Idle");

    // A trigger no transition of the current state uses waits; ResetTrigger takes it back.
    rig.animator->SetTrigger("Jump");
    rig.animator->ResetTrigger("Jump");
    Run(rig.animator, 0.2f);
    EXPECT_EQ(rig.animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionFiresFromEveryStateAndNotIntoItself) {
    Rig rig;
    rig.animator->controller = Controller(JumpController());
    for (const char* from : {"Idle", "Jump"}) {
        // On the second pass the animator is still in Hurt, which has no transitions of its own,
        // so Play is what gets it out.
        rig.animator->Play(from);
        rig.animator->Evaluate(kDt);
        // Also proves that the Hurt trigger of the previous pass was used up; otherwise this
        // evaluation would have gone straight back to Hurt.
        ASSERT_EQ(rig.animator->currentStateName(), from);
        rig.animator->SetTrigger("Hurt");
        rig.animator->Evaluate(kDt);
        EXPECT_EQ(rig.animator->currentStateName(), "Hurt") << "from " << from;
    }
    // Already in Hurt, holding condition or not, the state is not restarted every frame.
    Run(rig.animator, 0.25f);
    // After 0.25 s of a 0.5 s clip this is about 0.5. One more step adds about 0.03, whereas a
    // restart would drop it close to 0, so a plain comparison tells them apart.
    const float before = rig.animator->GetCurrentAnimatorStateInfo().normalizedTime;
    rig.animator->SetTrigger("Hurt");
    rig.animator->Evaluate(kDt);
    EXPECT_GT(rig.animator->GetCurrentAnimatorStateInfo().normalizedTime, before);
}

TEST_F(AnimatorTest, ConditionsCompareParametersOfEachKind) {
    struct Case {
        const char* mode;
        const char* param;
        float threshold;
        std::function<void(Animator*)> set;
        bool fires;
    };
    // Greater is strict: a value of 1 against a threshold of 1 does not fire. Grounded defaults to
    // true, so setting it to false is what makes IfNot fire and If fail.
    const std::vector<Case> cases = {
        {"Equals", "Mode", 2, [](Animator* a) { a->SetInteger("Mode", 2); }, true},
        {"Equals", "Mode", 2, [](Animator* a) { a->SetInteger("Mode", 3); }, false},
        {"NotEqual", "Mode", 0, [](Animator* a) { a->SetInteger("Mode", 1); }, true},
        {"Greater", "Mode", 1, [](Animator* a) { a->SetInteger("Mode", 1); }, false},
        {"Greater", "Speed", 0.5f, [](Animator* a) { a->SetFloat("Speed", 0.6f); }, true},
        {"Less", "Speed", 0.5f, [](Animator* a) { a->SetFloat("Speed", 0.6f); }, false},
        {"IfNot", "Grounded", 0, [](Animator* a) { a->SetBool("Grounded", false); }, true},
        {"If", "Grounded", 0, [](Animator* a) { a->SetBool("Grounded", false); }, false},
    };
    for (const auto& c : cases) {
        json doc = JumpController();
        json cond = {{"parameter", c.param}, {"mode", c.mode}};
        // The bool conditions go without a threshold; the 0 in their table rows is a filler.
        if (std::string(c.param) != "Grounded") cond["threshold"] = c.threshold;
        // Replaces the usual trigger condition, which leaves the tested condition as the one way
        // into Hurt.
        doc["anyStateTransitions"] = json::array({{{"to", "Hurt"}, {"conditions", json::array({cond})}}});
        Rig rig;
        rig.animator->controller = Controller(doc);
        // Set after the controller is assigned, because the parameters are defined by the
        // controller.
        c.set(rig.animator);
        rig.animator->Evaluate(kDt);
        // Comparing two booleans covers both the cases that must fire and those that must not.
        EXPECT_EQ(rig.animator->currentStateName() == "Hurt", c.fires) << c.param << " " << c.mode;
    }
}

TEST_F(AnimatorTest, BlendByFloatGivesTheInBetweenPose) {
    Rig rig;
    rig.animator->controller = Controller(
        {{"parameters", json::array({{{"name", "Horizontal"}, {"type", "float"}}})},
         {"states", json::array({{{"name", "Ride"},
                                  {"blend", {{"parameter", "Horizontal"},
                                             {"clips", json::array({{{"clip", "clips/LeanLeft.json"}, {"threshold", -1}},
                                                                    {{"clip", "clips/Idle.json"}, {"threshold", 0}},
                                                                    {{"clip", "clips/LeanRight.json"}, {"threshold", 1}}})}}}}})}});
    // Read before the first evaluation, while the spine still has its bind rotation. The clip
    // rotations are applied on top of it.
    const quat bind = rig.spine->localRotation();
    // Pairs of parameter value and expected degrees. At -0.5 the pose is halfway between 30 and 0,
    // so 15; at 0.25 it is a quarter of the way to -30, so -7.5; and 3 lies past the last
    // threshold and holds at -30. One animator serves all the values, so a pose that built up from
    // step to step would fail.
    const std::vector<std::pair<float, float>> cases = {{-1, 30}, {-0.5f, 15}, {0, 0}, {0.25f, -7.5f}, {1, -30}, {3, -30}};
    for (auto [h, z] : cases) {
        rig.animator->SetFloat("Horizontal", h);
        rig.animator->Evaluate(kDt);
        EXPECT_NEAR(AngleBetween(rig.spine->localRotation(), bind * math::EulerDegrees({0, 0, z})), 0.0f, 0.05f) << h;
    }
    // Joints keep their bind placement where no clip moves them.
    EXPECT_EQ(rig.hips->localPosition(), vec3(0, 1, 0));
    EXPECT_EQ(rig.spine->localPosition(), vec3(0, 0.2f, 0));
}

TEST_F(AnimatorTest, CrossFadeMixesTheTwoStatesOverItsDuration) {
    Rig rig;
    json doc = JumpController();
    // The Idle to Jump transition, which gets a fade of 0.2 s.
    doc["states"][0]["transitions"][0]["duration"] = 0.2;
    rig.animator->controller = Controller(doc);
    rig.animator->Evaluate(kDt);
    rig.animator->SetTrigger("Jump");
    // The step that takes the trigger also advances the fade by its full time: 0.1 of 0.2 s is
    // half, so the spine stands at -10 between 0 and -20.
    rig.animator->Evaluate(0.1f);  // half of the fade
    EXPECT_TRUE(rig.animator->IsInTransition());
    EXPECT_NEAR(AngleBetween(rig.spine->localRotation(), math::EulerDegrees({-10, 0, 0})), 0.0f, 0.05f);
    // The fade time adds up to exactly 0.2 s here, and that must already count as finished.
    rig.animator->Evaluate(0.1f);
    EXPECT_FALSE(rig.animator->IsInTransition());
    EXPECT_NEAR(AngleBetween(rig.spine->localRotation(), math::EulerDegrees({-20, 0, 0})), 0.0f, 0.05f);
}

TEST_F(AnimatorTest, ChangeAnimationIntSetsItsParameterPerItsFlags) {
    struct Flags {
        bool onEnter, onUpdate, onExit;
    };
    // Each hook alone, then none, then all three together, so a hook that listens to the wrong
    // flag shows up.
    const std::vector<Flags> cases = {{true, false, false}, {false, true, false}, {false, false, true},
                                      {false, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "enter " << c.onEnter << " update " << c.onUpdate << " exit " << c.onExit);
        json doc = JumpController();
        // State 1 is Jump, so entering and leaving Jump are what run the hooks.
        doc["states"][1]["behaviours"] = json::array(
            {{{"type", "ChangeAnimationInt"},
              {"fields", {{"_animationIntName", "Mode"}, {"_newAnimationIntValue", 7}, {"_changeOnEnter", c.onEnter},
                          {"_changeOnUpdate", c.onUpdate}, {"_changeOnExit", c.onExit}}}}});
        Rig rig;
        rig.animator->controller = Controller(doc);
        rig.animator->Evaluate(kDt);
        // Each step starts from 0, so the value after it shows what that step's hooks wrote.
        auto step = [&] {
            rig.animator->SetInteger("Mode", 0);
            rig.animator->Evaluate(kDt);
            return rig.animator->GetInteger("Mode");
        };
        rig.animator->SetTrigger("Jump");
        // The entering step must run the enter hook and not the update hook: with only onUpdate
        // set, 0 is expected here.
        EXPECT_EQ(step(), c.onEnter ? 7 : 0);
        ASSERT_EQ(rig.animator->currentStateName(), "Jump");
        // The first full step inside Jump, where the update hook alone may write.
        EXPECT_EQ(step(), c.onUpdate ? 7 : 0);
        int steps = 0;
        // Neither 0 nor 7, so the check after the loop fails if Jump is never left.
        int atExit = -1;
        // Jump lasts 0.5 s, about 30 steps; the bound of 100 stops the loop if the state never
        // ends.
        while (steps++ < 100) {
            // The step runs before the state is read, so v holds what was written in the very step
            // that left Jump.
            const int v = step();
            if (rig.animator->currentStateName() == "Idle") {
                atExit = v;
                break;
            }
        }
        // The leaving step runs the exit hook without the update hook: with only onUpdate set, 0
        // is expected.
        EXPECT_EQ(atExit, c.onExit ? 7 : 0);
        EXPECT_EQ(step(), 0);  // nothing of the hook runs once the state is left
        EXPECT_EQ(rig.animator->GetBehaviour<ChangeAnimationInt>("Jump")->animationIntName(), "Mode");
    }
}

TEST_F(AnimatorTest, UnknownNamesAndWrongKindsWarnOnceAndChangeNothing) {
    Rig rig;
    rig.animator->controller = Controller(JumpController());
    // Three rounds of the same mistakes, to show that a repeated warning is held back.
    for (int i = 0; i < 3; ++i) {
        rig.animator->SetFloat("NoSuchParameter", 1.0f);
        rig.animator->SetInteger("Jump", 4);  // a trigger
        rig.animator->Play("NoSuchState");
    }
    // This name was already reported by SetFloat, so reading it adds no warning and gives 0.
    EXPECT_EQ(rig.animator->GetInteger("NoSuchParameter"), 0);
    // Speed is a float, so asking for it as a bool gives false and the fourth warning.
    EXPECT_FALSE(rig.animator->GetBool("Speed"));
    int warnings = 0;
    // Each comparison adds 1 or 0. The capture was emptied in SetUp, so the count covers this test
    // alone.
    for (const auto& e : Log::Captured()) warnings += e.level == LogLevel::Warning;
    EXPECT_TRUE(Log::Contains("parameter 'NoSuchParameter' does not exist"));
    EXPECT_TRUE(Log::Contains("parameter 'Jump' is a trigger, not a int"));
    EXPECT_TRUE(Log::Contains("state 'NoSuchState' does not exist"));
    EXPECT_EQ(warnings, 4);  // NoSuchParameter, Jump, NoSuchState, Speed: once each

    // Without a controller every call is harmless.
    Animator* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->SetTrigger("Jump");
    bare->Play("Idle");
    bare->Evaluate(kDt);
    EXPECT_EQ(bare->GetInteger("Mode"), 0);
}

TEST_F(AnimatorTest, ParametersStartAtTheirDefaults) {
    Rig rig;
    rig.animator->controller = Controller(JumpController());
    // The one parameter whose declared default differs from zero, so it shows that the default is
    // really read. Speed declares none and must start at 0.
    EXPECT_TRUE(rig.animator->GetBool("Grounded"));
    EXPECT_EQ(rig.animator->GetInteger("Mode"), 0);
    EXPECT_EQ(rig.animator->GetFloat("Speed"), 0.0f);
}

TEST_F(AnimatorTest, TheWorldEvaluatesAnimatorsAfterUpdateInTheSameFrame) {
    struct Jumper : Behaviour {
        Animator* animator = nullptr;
        void Update() override {
            // The time was reset in SetUp, so the count is 3 during the third frame below.
            if (Time::frameCount == 3) animator->SetTrigger("Jump");
        }
    };
    Rig rig;
    rig.animator->controller = Controller(JumpController());
    auto* jumper = rig.model->AddComponent<Jumper>();
    jumper->animator = rig.animator;
    std::vector<std::string> states;
    for (int f = 0; f < 4; ++f) {
        World::Get().Frame(kDt);
        states.push_back(rig.animator->currentStateName());
    }
    // Jump shows up in the third entry, the frame in which Update set the trigger. Were animators
    // evaluated before Update, it would not appear until the fourth.
    EXPECT_EQ(states, (std::vector<std::string>{"Idle", "Idle", "Jump", "Jump"}));
}

TEST_F(AnimatorTest, BadControllersNameTheFileAndTheField) {
    struct Case {
        std::function<void(json&)> breakIt;
        const char* expect;
    };
    // Each case pairs one piece of damage with text that the message must contain. The missing
    // clip is among them, so clips have to be resolved while loading and not when first played.
    const std::vector<Case> cases = {
        {[](json& d) { d["parameters"][0]["type"] = "vector"; }, "parameters[0].type"},
        {[](json& d) { d["states"][0]["transitions"][0]["to"] = "Nowhere"; }, "the name of a state"},
        {[](json& d) { d["states"][1]["clip"] = "clips/Missing.json"; }, "clips/Missing.json"},
        {[](json& d) { d["anyStateTransitions"][0]["conditions"][0]["parameter"] = "Nope"; }, "the name of a parameter"},
        {[](json& d) { d["states"][0]["transitions"][0].erase("conditions"); }, "conditions or an exit time"},
        {[](json& d) { d["states"][0]["behaviours"] = json::array({{{"type", "NoSuchHook"}}}); }, "registered state behaviour"},
        {[](json& d) {
             d["states"][0]["behaviours"] = json::array({{{"type", "ChangeAnimationInt"}, {"fields", {{"_newAnimationIntValue", "x"}}}}});
         },
         "an integer"},
        {[](json& d) { d["states"][0]["transitions"][0]["conditions"][0]["mode"] = "Greater"; }, "\"If\" for a trigger"},
        {[](json& d) { d["defaultState"] = 3; }, "defaultState"},
    };
    for (const auto& c : cases) {
        // A fresh document for each case, so the damage does not add up.
        json doc = JumpController();
        c.breakIt(doc);
        try {
            AnimatorController::FromJson(doc, "assets/anim/Broken.json");
            // Reports the wrongly accepted document without leaving the loop, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.expect;
        } catch (const ContentError& e) {
            const std::string what = e.what();
            // The message has to name the path handed to FromJson, which is how an author finds
            // the file. An exception of another type is not caught here and fails the test.
            EXPECT_NE(what.find("assets/anim/Broken.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expect), std::string::npos) << what;
        }
    }
}

}  // namespace
