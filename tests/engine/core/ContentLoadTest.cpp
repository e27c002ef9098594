/*
 * Loads scene documents written in the tests and checks the objects they give or the message they
 * fail with. Write puts template files into a temporary content folder; Build parses a list of
 * objects, runs the scene build and activates the scene, or hands back the error text. The
 * component Loaded has one field of each kind the tests cover, described by name so that JSON keys
 * find its members. The content root is shared by the process, so the fixture sets it before each
 * test and puts it back afterwards.
 */
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "CoreTestSupport.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"

using namespace engine;

namespace {

// An element of a list field, with a schema of its own, so that an error inside it can be named by
// index, as in stats[1].hits.
struct Stats {
    static void Describe(Schema<Stats>& s) { s.Field("hits", &Stats::hits); }
    int hits = 0;
};

// Wild is 3 and not 1, so reading a name as its position in the list would give a wrong value.
enum class Mood { Calm = 0, Wild = 3 };
}  // namespace
// Stands outside the unnamed namespace, which is closed before it and opened again after it.
DESCRIBE_ENUM(Mood, {"Calm", 0}, {"Wild", 3});

namespace {
class Loaded : public Behaviour {
public:
    // The names here are the JSON keys, and their order is the order in which the message for an
    // unknown field lists them. A new field therefore changes an expected text in the test of
    // broken files.
    static void Describe(Schema<Loaded>& s) {
        s.Field("speed", &Loaded::speed);
        s.Field("label", &Loaded::label);
        s.Field("mood", &Loaded::mood);
        s.Field("offset", &Loaded::offset);
        s.Field("tint", &Loaded::tint);
        // The key differs from the member because friend is a reserved word in C++.
        s.Field("friend", &Loaded::buddy);
        s.Field("stats", &Loaded::stats);
        s.Field("spawn", &Loaded::spawn);
    }
    float speed = 1.0f;
    std::string label;
    Mood mood = Mood::Calm;
    vec3 offset{0.0f};
    Color tint;
    Ref<Loaded> buddy;
    std::vector<Stats> stats;
    // Points to a template's own object, not to a copy placed in the scene.
    Ref<GameObject> spawn;
};
REGISTER_BEHAVIOUR(Loaded);

class ContentLoadTest : public coretest::WorldTest {
protected:
    std::filesystem::path dir;
    // The process number and the test's name keep tests that run side by side out of each other's
    // folder. A folder left by a broken run is removed before the new one is made.
    void SetUp() override {
        WorldTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("pd_content_" + std::to_string(::getpid()) +
                                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "templates");
        Assets::SetContentRoot(dir.string());
        SceneBuild::RegisterTemplateLoader();
    }
    // The content root goes back to its usual value before the folder it pointed to is deleted.
    void TearDown() override {
        Assets::SetContentRoot("content");
        std::filesystem::remove_all(dir);
        WorldTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read by the next. SetUp has made the templates folder that the
        // names need.
        std::ofstream(dir / name) << text;
    }
    // Builds a scene document; returns the error message, or "" when it loaded.
    std::string Build(const std::string& objects) {
        try {
            Scene* scene = World::Get().CreateScene("Test", 0);
            // The text given must be a JSON array, as it becomes the value of "objects". The path
            // is used for messages; no such file is written.
            SceneBuild build(json::parse("{\"objects\": " + objects + "}"), "scenes/Test.json", scene);
            // Step's result is not looked at, so one call has to finish these small documents.
            build.Step(1000);
            World::Get().ActivateScene(scene);
            return "";
        } catch (const ContentError& e) {
            // On an error the scene is never activated. Other exceptions pass through and fail the
            // test.
            return e.what();
        }
    }
};

TEST_F(ContentLoadTest, ReadsEveryFieldKindAndWiresReferences) {
    // The template sets speed to 2, unlike the class's 1 and the override's 7, so each check below
    // shows which of the three was used.
    Write("templates/Coin.json", R"({"name": "Coin", "components": [{"type": "Loaded", "fields": {"speed": 2}}],
                                     "children": [{"name": "Shine"}]})");
    // A refers to "b", which comes later in the list and is inactive: references must be wired
    // after the objects exist, and must reach inactive ones too.
    const std::string error = Build(R"([
      {"id": "a", "name": "A", "position": [1, 2, 3], "components": [{"type": "Loaded", "fields": {
         "speed": 3.5, "label": "hi", "mood": "Wild", "offset": [1, 0, -1], "tint": "#FF000080",
         "friend": {"object": "b", "component": "Loaded"}, "stats": [{"hits": 2}, {"hits": 5}],
         "spawn": {"template": "templates/Coin"}}}]},
      {"id": "b", "name": "B", "active": false, "components": [{"type": "Loaded"}]},
      {"name": "Coin 1", "template": "templates/Coin", "position": [0, 0, 9], "overrides": {"Loaded": {"speed": 7}}}
    ])");
    ASSERT_EQ(error, "");
    GameObject* a = GameObject::Find("A");
    ASSERT_NE(a, nullptr);
    auto* l = a->GetComponent<Loaded>();
    EXPECT_EQ(l->speed, 3.5f);
    EXPECT_EQ(l->label, "hi");
    EXPECT_EQ(l->mood, Mood::Wild);
    EXPECT_EQ(l->offset, vec3(1, 0, -1));
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(l->tint.a, 128.0f / 255.0f, 1e-6f);
    ASSERT_TRUE(l->buddy);
    EXPECT_EQ(l->buddy->gameObject()->name, "B");
    ASSERT_EQ(l->stats.size(), 2u);
    EXPECT_EQ(l->stats[1].hits, 5);
    ASSERT_TRUE(l->spawn);
    // The reference leads to the template's prototype, which is kept apart from the placed "Coin
    // 1".
    EXPECT_TRUE(l->spawn->isPrototype());
    EXPECT_EQ(a->transform()->position(), vec3(1, 2, 3));
    GameObject* coin = GameObject::Find("Coin 1");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->GetComponent<Loaded>()->speed, 7.0f);
    EXPECT_NE(coin->transform()->Find("Shine"), nullptr);
    EXPECT_EQ(l->spawn->GetComponent<Loaded>()->speed, 2.0f) << "overrides leave the template alone";
}

TEST_F(ContentLoadTest, BrokenFilesGiveOnePreciseMessage) {
    // Messages name the file under content/, although the content root is a temporary folder at
    // this point.
    const std::string at = "content/scenes/Test.json: ";
    // Each row holds one mistake and the whole message for it: file, object, then component and
    // field where they apply, what was expected and what was found. No row writes a template, so
    // the one naming templates/Missing finds no file.
    struct Row {
        const char* objects;
        std::string message;
    } rows[] = {
        {R"([{"name": "A", "components": [{"type": "Nope"}]}])",
         at + "object \"A\", field \"components\": expected a registered component type, got \"Nope\""},
        {R"([{"name": "A", "components": [{"type": "Loaded", "fields": {"speed": "fast"}}]}])",
         at + "object \"A\", component \"Loaded\", field \"speed\": expected a number, got \"fast\""},
        {R"([{"name": "A", "components": [{"type": "Loaded", "fields": {"sped": 1}}]}])",
         at + "object \"A\", component \"Loaded\", field \"sped\": expected a field of Loaded (one of speed, label, mood, offset, tint, friend, stats, spawn), got \"sped\""},
        {R"([{"name": "A", "components": [{"type": "Loaded", "fields": {"mood": "Angry"}}]}])",
         at + "object \"A\", component \"Loaded\", field \"mood\": expected one of Calm Wild, got \"Angry\""},
        {R"([{"name": "A", "components": [{"type": "Loaded", "fields": {"offset": [1, 2]}}]}])",
         at + "object \"A\", component \"Loaded\", field \"offset\": expected an array of 3 numbers, got [1,2]"},
        {R"([{"name": "A", "components": [{"type": "Loaded", "fields": {"stats": [{"hits": 1}, {"hits": 1.5}]}}]}])",
         at + "object \"A\", component \"Loaded\", field \"stats[1].hits\": expected an integer, got 1.5"},
        {R"([{"name": "A", "components": [{"type": "Loaded", "fields": {"friend": "ghost"}}]}])",
         at + "object \"A\", component \"Loaded\", field \"friend\": no object with id \"ghost\" in this file"},
        {R"([{"name": "A", "layer": "Lava"}])", at + "object \"A\", field \"layer\": expected a layer name from layers.json or a number 0 … 31, got \"Lava\""},
        {R"([{"name": "A", "colour": 1}])",
         at + "object \"A\": expected a known key of an object entry (id, name, layer, active, position, rotation, scale, transform, components, children, template, overrides), got \"colour\""},
        {R"([{"name": "A", "template": "templates/Missing"}])",
         at + "object \"A\": cannot load template: content/templates/Missing.json: file not found"},
        {R"([{"id": "x", "name": "A"}, {"id": "x", "name": "B"}])", at + "object \"B\", field \"id\": expected an id not used before in this file, got \"x\""},
    };
    for (const auto& r : rows) {
        // A failed build can leave a scene and objects behind, so each row starts from an empty
        // world.
        World::Get().Clear();
        const std::size_t before = World::Get().liveObjectCount();
        // The whole text is compared, so a change of wording or of a list of known names must be
        // made here as well.
        EXPECT_EQ(Build(r.objects), r.message);
        (void)before;
    }
}

TEST_F(ContentLoadTest, TemplateThatIncludesItselfIsRefused) {
    // The child names the file it stands in, so expanding it without a check would never end.
    Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "templates/Loop"}]})");
    const std::string error = Build(R"([{"template": "templates/Loop"}])");
    // A part of the message is enough here. If the load succeeded, the text would be empty and the
    // search would fail too.
    EXPECT_NE(error.find("includes itself"), std::string::npos) << error;
}

}  // namespace
