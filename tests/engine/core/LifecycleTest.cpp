/*
 * Records every callback a behaviour receives as text and compares the sequence with the expected
 * one. The recorders all write to one file-wide list; the fixture empties it before each test, and
 * taking the list empties it too, so each comparison covers just the calls since the last one.
 * Activation calls arrive at once, while start, update and destruction calls need a frame to run.
 */
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

using namespace engine;

namespace {

std::vector<std::string> calls;

class Recorder : public Behaviour {
public:
    static void Describe(Schema<Recorder>&) {}
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    // The owner's name goes in front, so that calls of two recorders stay apart: "p:Awake" against
    // "c:Awake".
    void Log(const char* what) { calls.push_back(gameObject()->name + ":" + what); }
};
REGISTER_BEHAVIOUR(Recorder);

class LifecycleTest : public coretest::WorldTest {
protected:
    // The list is emptied after the base set-up has cleared the world, so a callback set off by
    // that clearing would not count towards the test.
    void SetUp() override {
        WorldTest::SetUp();
        calls.clear();
    }
    std::vector<std::string> Take() {
        auto out = calls;
        calls.clear();
        return out;
    }
};

TEST_F(LifecycleTest, FollowsTheEngineOrderFromCreationToDestruction) {
    using V = std::vector<std::string>;
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>();
    const V creation = Take();
    // A frame of 1/60 s holds no fixed step yet (0.0167 < 0.02); the second holds one.
    Frames(1);
    const V first = Take();
    Frames(1);
    // Two frames make 0.0333 s; one step of 0.02 s is used up and 0.0133 s stays over for the next
    // frame.
    const V second = Take();
    a->SetActive(false);
    const V deactivation = Take();
    a->SetActive(true);
    const V reactivation = Take();
    Destroy(a);
    const V requested = Take();
    // The request alone calls nothing, and the object still takes part in this whole frame. The
    // 0.0133 s left over plus 0.0167 s again hold one fixed step, hence the FixedUpdate in the
    // last row.
    Frames(1);
    const V destroyed = Take();

    struct Row {
        const char* stage;
        V got, want;
    } rows[] = {
        {"creation", creation, {"a:Awake", "a:OnEnable"}},
        {"first frame", first, {"a:Start", "a:Update", "a:LateUpdate"}},
        {"second frame", second, {"a:FixedUpdate", "a:Update", "a:LateUpdate"}},
        {"deactivation", deactivation, {"a:OnDisable"}},
        {"reactivation", reactivation, {"a:OnEnable"}},
        {"destroy requested", requested, {}},
        {"end of frame", destroyed, {"a:FixedUpdate", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}},
    };
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.stage;
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndChildrenFollowParents) {
    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("c", parent->transform());
    // The child gets its recorder before the parent does, yet the parent is expected first below:
    // the order follows the hierarchy, not the order of adding.
    child->AddComponent<Recorder>();
    parent->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty()) << "nothing awakes under an inactive parent";
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
    Frames(1);
    Take();
    parent->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p:OnDisable", "c:OnDisable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(LifecycleTest, DisabledBehaviourKeepsItsStartUntilEnabled) {
    GameObject* a = GameObject::Create("a");
    auto* r = a->AddComponent<Recorder>();
    r->SetEnabled(false);
    Take();
    Frames(3);
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:OnEnable"}));
    Frames(1);
    // Start has to come before everything else in the frame, FixedUpdate included.
    EXPECT_EQ(Take().front(), "a:Start");
}

}  // namespace
