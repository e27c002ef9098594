// The physics settings file and content-authored components.
#include "PhysicsTestSupport.h"

#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"

using namespace engine;

namespace {

using ContentTest = pdtest::PhysicsTest;

// Feeds settings to the physics world as JSON text and as the shipped file, and checks the effect
// through the static Physics calls; component descriptions are checked through the type registry.
// LoadSettings changes gravity and the ignored layer pairs for the whole world, and a pair the
// settings do not name keeps colliding. Layer names must be known before settings are read, and a
// setting that cannot be used throws ContentError.
TEST_F(ContentTest, SettingsFileSetsGravityAndIgnoredLayerPairs) {
    PhysicsWorld::LoadSettings(json::parse(R"({"gravity": [0, -20, 0], "ignoreLayerCollisions": [["Player", "Effects"]]})"),
                               "physics.json");
    EXPECT_EQ(Physics::gravity(), vec3(0, -20, 0));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Effects"), LayerMask::NameToLayer("Player")));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Player"), LayerMask::NameToLayer("Ground")));
}

TEST_F(ContentTest, ShippedSettingsFileInstalls) {
    const std::string before = Assets::contentRoot();
    Assets::SetContentRoot(PD_SOURCE_CONTENT_DIR);
    // Layers come first because settings refer to them by name and an unknown name is an error.
    // The content root is put back before the first check.
    LayerMask::LoadFromContent();
    PhysicsWorld::Install();
    Assets::SetContentRoot(before);
    EXPECT_EQ(Physics::gravity(), vec3(0, -9.81f, 0));
    // Installed once, the system steps bodies inside ordinary frames.
    auto* go = GameObject::Create("ball");
    go->AddComponent<Rigidbody>();
    // Only the increase is checked. One frame of 0.0167 s is too short for a step; the second
    // brings the sum to 0.0333 s, enough for one.
    const long steps = PhysicsWorld::Get().stepCount();
    World::Get().Frame(1.0 / 60);
    World::Get().Frame(1.0 / 60);
    EXPECT_EQ(PhysicsWorld::Get().stepCount(), steps + 1);  // 2/60 s make one 0.02 s step
    EXPECT_LT(go->transform()->position().y, 0.0f);
}

TEST_F(ContentTest, BadSettingsFileIsOneClearErrorAndChangesNothing) {
    struct Case { const char* text; const char* message; } cases[] = {
        {R"([1, 2])", "expected an object"},
        {R"({"gravity": [0, "down", 0]})", "field \"gravity\": expected three numbers"},
        {R"({"ignoreLayerCollisions": [["Player"]]})", "expected a pair of layer names"},
        {R"({"ignoreLayerCollisions": [["Player", "Lava"]]})", "no layer named \"Lava\""},
    };
    for (const auto& c : cases) {
        try {
            // All four texts are valid JSON, so the error has to come from the settings check. The
            // name goes in as physics.json and must appear in the message with its content folder.
            PhysicsWorld::LoadSettings(json::parse(c.text), "physics.json");
            ADD_FAILURE() << c.text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("content/physics.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(Physics::gravity(), vec3(0, -9.81f, 0));
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Player"), 0));
    }
}

TEST_F(ContentTest, ComponentsAreDescribedForContentFiles) {
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"}) {
        const TypeInfo* info = TypeRegistry::Find(name);
        ASSERT_NE(info, nullptr) << name;
    }
    const TypeInfo* box = TypeRegistry::Find("BoxCollider");
    bool hasTrigger = false, hasSize = false;
    for (const auto& f : box->fields) {
        hasTrigger |= f.name == "isTrigger";
        hasSize |= f.name == "size";
    }
    EXPECT_TRUE(hasTrigger);
    EXPECT_TRUE(hasSize);
    // Copies carry the described fields and become physics objects of their own.
    auto* proto = GameObject::Create("proto");
    auto* rb = proto->AddComponent<Rigidbody>();
    rb->mass = 3.0f;
    rb->useGravity = false;
    proto->AddComponent<SphereCollider>()->radius = 2.0f;
    GameObject* copy = Instantiate(proto);
    copy->transform()->SetPosition({10, 0, 0});
    EXPECT_EQ(copy->GetComponent<Rigidbody>()->mass, 3.0f);
    EXPECT_FALSE(copy->GetComponent<Rigidbody>()->useGravity);
    // Height 1.9 lies inside a sphere of radius 2 but outside the default 0.5, so a hit shows that
    // the radius was copied. The prototype's own sphere at the origin is too far away to be found.
    EXPECT_EQ(Physics::OverlapSphere({10, 1.9f, 0}, 0.05f).size(), 1u);
}

}  // namespace
