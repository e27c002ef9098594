/*
 * Checks how objects, transforms and references behave together: hierarchy, copying, lookup,
 * destruction and scene changes. Each test builds a small tree in the emptied world of the shared
 * fixture, and a small component holding references and plain numbers shows what a copy carries
 * over. A requested destruction takes effect at the end of a frame, so a test has to run one
 * before it expects a reference to go false.
 */
#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

using namespace engine;

namespace {

class Holder : public Behaviour {
public:
    static void Describe(Schema<Holder>& s) {
        s.Field("target", &Holder::target);
        s.Field("others", &Holder::others);
        s.Field("speed", &Holder::speed);
    }
    Ref<Transform> target;
    std::vector<Ref<GameObject>> others;
    float speed = 1.0f;
    // Describe does not list this field, so a copy made by Instantiate starts again from 7,
    // whatever the source holds.
    int notDescribed = 7;
};
REGISTER_BEHAVIOUR(Holder);

class ObjectModelTest : public coretest::WorldTest {};

// Compares with a tolerance, since positions that pass through rotations and scales pick up
// rounding errors.
void ExpectNear(vec3 a, vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(ObjectModelTest, RefTestsFalseOnceTheTargetIsDestroyed) {
    GameObject* go = GameObject::Create("x");
    Ref<GameObject> ref(go);
    Destroy(go);
    EXPECT_TRUE(ref) << "destruction happens at the end of the frame";
    Frames(1);
    EXPECT_FALSE(ref);
    // Objects' memory is recycled: a new object of the same kind may sit where the old one was,
    // and the old reference must still test false while a new one finds the new object.
    GameObject* again = GameObject::Create("y");
    auto* holder = again->AddComponent<Holder>();
    EXPECT_FALSE(ref);
    EXPECT_EQ(Ref<GameObject>(again).Get(), again);
    Ref<Holder> holderRef(holder);
    Destroy(again);
    Frames(1);
    // The new object gets a Holder too, so that memory of both kinds may be used again while the
    // old references are tested.
    GameObject* third = GameObject::Create("z");
    third->AddComponent<Holder>();
    EXPECT_FALSE(holderRef);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectModelTest, TransformHierarchyAndSetParent) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale(vec3(2.0f));
    GameObject* child = GameObject::Create("child");
    child->transform()->SetPosition({10, 0, 5});

    // With true the world position is kept and the local one is worked out anew.
    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), {10, 0, 5});
    // A 90° yaw turns +z into +x; with scale 2 a local (0,0,1) sits 2 units to the right.
    ExpectNear(parent->transform()->forward(), {1, 0, 0});
    // The child lies (0, 0, 5) from the parent. Under the 90° yaw the parent's local +x points
    // along world -z, so that offset is -5 along local x, and dividing by the scale 2 gives -2.5.
    ExpectNear(child->transform()->localPosition(), {-2.5f, 0, 0});

    child->transform()->SetParent(nullptr, true);
    // With false the local values stay as they are and the world position changes. Detaching first
    // made the local position equal to the world one, (10, 0, 5). Under the parent it becomes (20,
    // 0, 10) by scale, (10, 0, -20) by rotation and (20, 0, -20) after the move.
    child->transform()->SetParent(parent->transform(), false);
    ExpectNear(child->transform()->localPosition(), {10, 0, 5});
    ExpectNear(child->transform()->position(), parent->transform()->TransformPoint({10, 0, 5}));

    parent->transform()->SetPosition({0, 3, 0});
    ExpectNear(child->transform()->position(), parent->transform()->TransformPoint({10, 0, 5}));
    EXPECT_EQ(parent->transform()->Find("child"), child->transform());
    child->transform()->SetParent(child->transform());  // a cycle is refused
    EXPECT_EQ(child->transform()->parent(), parent->transform());
}

TEST_F(ObjectModelTest, EulerAnglesRoundTrip) {
    const vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 200}, {0, 270, 0}, {80, 0, 0}};
    for (const vec3& e : cases) {
        const quat q = math::EulerDegrees(e);
        const quat back = math::EulerDegrees(math::ToEulerDegrees(q));
        // The angles are not compared directly, as different triples can describe one rotation. q
        // and -q do so too, hence the absolute value: for unit quaternions a dot product of 1 or
        // -1 means the same rotation.
        EXPECT_NEAR(std::fabs(math::Dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST_F(ObjectModelTest, InstantiateCopiesDescribedFieldsAndRemapsInnerReferences) {
    GameObject* outside = GameObject::Create("outside");
    GameObject* root = GameObject::Create("root");
    GameObject* inner = GameObject::Create("inner", root->transform());
    auto* h = root->AddComponent<Holder>();
    h->target = Ref<Transform>(inner->transform());
    h->others = {Ref<GameObject>(outside), Ref<GameObject>(inner)};
    h->speed = 4.5f;
    h->notDescribed = 99;

    // The quaternion takes w first, so this is the identity rotation.
    GameObject* copy = Instantiate(root, vec3(1, 2, 3), quat(1, 0, 0, 0));
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->speed, 4.5f);
    EXPECT_EQ(hc->notDescribed, 7) << "only described fields are copied";
    ASSERT_TRUE(hc->target);
    EXPECT_EQ(hc->target->gameObject()->transform()->parent(), copy->transform()) << "points into the copy";
    EXPECT_EQ(hc->others[0].Get(), outside) << "references outside the copied tree stay";
    EXPECT_EQ(hc->others[1]->transform()->parent(), copy->transform());
    ExpectNear(copy->transform()->position(), {1, 2, 3});
    EXPECT_TRUE(copy->activeInHierarchy());
}

TEST_F(ObjectModelTest, FindingObjectsAndComponents) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a->transform());
    b->AddComponent<Holder>();
    EXPECT_EQ(GameObject::Find("B"), b);
    EXPECT_EQ(GameObject::Find("A/B"), b);
    EXPECT_EQ(a->GetComponentInChildren<Holder>(), b->GetComponent<Holder>());
    // The search begins at the object itself, so b's own transform is found before that of its
    // parent.
    EXPECT_EQ(b->GetComponentInParent<Transform>(), b->transform());
    b->SetActive(false);
    // Finding by name passes over inactive objects; the component searches below do so too unless
    // true is passed.
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Holder>(), nullptr);
    EXPECT_NE(a->GetComponentInChildren<Holder>(true), nullptr);
    EXPECT_EQ(FindObjectOfType<Holder>(), nullptr);
    EXPECT_NE(FindObjectOfType<Holder>(true), nullptr);
}

TEST_F(ObjectModelTest, ObjectsKeptAcrossSceneLoadsSurvive) {
    World& w = World::Get();
    GameObject* kept = GameObject::Create("kept");
    DontDestroyOnLoad(kept);
    GameObject* lost = GameObject::Create("lost");
    Ref<GameObject> keptRef(kept), lostRef(lost);
    Scene* next = w.CreateScene("Next", 1);
    w.UnloadScene(w.activeScene());
    w.ActivateScene(next);
    EXPECT_TRUE(keptRef);
    EXPECT_TRUE(kept->activeInHierarchy());
    // No frame runs in between, so changing the scene must destroy its objects at once, unlike
    // Destroy, which waits for the end of the frame.
    EXPECT_FALSE(lostRef);
}

}  // namespace
