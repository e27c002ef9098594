/*
 * Checks scene loading against small content files written to a temporary directory: an
 * asynchronous load that waits for permission to activate, a build done in bounded steps, and the
 * errors for bad content and unknown scenes. The fixture starts with the scene First active and
 * the scene manager running as a system of the world, so advancing frames drives a load. The build
 * tests leave the manager out and call Step on a SceneBuild themselves, with a generated scene
 * that mixes wide, deep and template content.
 */
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

class SceneLoadTest : public coretest::WorldTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        WorldTest::SetUp();
        // The process id keeps test processes running side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("pd_sceneload_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes.json") << R"({"scenes": ["First", "Second"]})";
        std::ofstream(dir / "scenes/First.json") << R"({"objects": [{"name": "Old"}]})";
        std::string many = R"({"objects": [)";
        for (int i = 0; i < 300; ++i) many += std::string(i ? "," : "") + R"({"name": "N)" + std::to_string(i) + "\"}";
        std::ofstream(dir / "scenes/Second.json") << many + "]}";
        // The root has to point at the files written above before the scene list and First are
        // loaded from it.
        Assets::SetContentRoot(dir.string());
        SceneBuild::RegisterTemplateLoader();
        auto& sm = SceneManager::Get();
        sm.Reset();
        sm.LoadSceneList();
        World::Get().AddSystem(&sm);
        sm.LoadSceneNow("First");
    }
    // The manager, the world and the content root outlive the fixture, so the manager is taken out
    // of the world and emptied, and the root put back, for the tests that follow.
    void TearDown() override {
        World::Get().RemoveSystem(&SceneManager::Get());
        SceneManager::Get().Reset();
        Assets::SetContentRoot("content");
        std::filesystem::remove_all(dir);
        WorldTest::TearDown();
    }
};

TEST_F(SceneLoadTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto& sm = SceneManager::Get();
    EXPECT_EQ(sm.activeSceneName(), "First");
    EXPECT_EQ(sm.activeSceneIndex(), 0);
    int loadedEvents = 0;
    sm.sceneLoaded.Add([&](Scene* s, LoadSceneMode) {
        ++loadedEvents;
        EXPECT_EQ(s->name(), "Second");
    });
    // Indices follow the order in scenes.json: 0 is First, 1 is Second.
    auto op = sm.LoadSceneAsync(1);
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    float last = -1.0f;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        EXPECT_GE(op->progress, last) << "progress never goes back";
        last = op->progress;
    }
    EXPECT_EQ(op->progress, 0.9f) << "exactly 0.9 in single precision while held back";
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(GameObject::Find("Old"), nullptr) << "the old scene runs on meanwhile";
    EXPECT_EQ(GameObject::Find("N0"), nullptr) << "nothing of the new scene is active yet";
    op->allowSceneActivation = true;
    // One frame is enough here: the ten before it brought the load to 0.9, and what remains is the
    // switch of scenes.
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(sm.activeSceneName(), "Second");
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
    EXPECT_NE(GameObject::Find("N299"), nullptr);
}

// A level's shape: one root holding everything, children with children, a long chain, and template
// instances (their objects count too).
std::string Named(const std::string& name, const std::string& rest = "") { return "{\"name\": \"" + name + "\"" + rest + "}"; }
// Starts with a comma because the result is passed as Named's rest, which goes straight after the
// name's value.
std::string Children(const std::vector<std::string>& entries) {
    std::string list;
    for (const auto& e : entries) list += (list.empty() ? "" : ", ") + e;
    return ", \"children\": [" + list + "]";
}

// Makes Sun, Level with 150 children, and a chain. Multiples of 10 are tested first, so 70 becomes
// a Post and not a C70 with children: 15 Posts, then 22 − 3 = 19 multiples of 7 with two children
// each. An empty badChild matches no name and gives a scene without errors.
std::string DeepScene(const std::string& badChild = "") {
    std::vector<std::string> level;
    for (int i = 0; i < 150; ++i) {
        const std::string n = std::to_string(i);
        if (i % 10 == 0) level.push_back("{\"template\": \"templates/Post\", \"name\": \"P" + n + "\"}");
        else if (i % 7 == 0) {
            const std::string b = "G" + n + "b";
            level.push_back(Named("C" + n, Children({Named("G" + n + "a"), Named(b, b == badChild ? ", \"components\": [{\"type\": \"NoSuchBehaviour\"}]" : "")})));
        } else level.push_back(Named("C" + n));
    }
    std::string chain = Named("Deepest");
    // Built from the inside out: D29 wraps Deepest first and D0 ends up as the root, 31 objects in
    // all.
    for (int d = 29; d >= 0; --d) chain = Named(std::string("D").append(std::to_string(d)), Children({chain}));
    return "{\"objects\": [" + Named("Sun") + ", " + Named("Level", Children(level)) + ", " + chain + "]}";
}

// Parents come before their children and siblings keep their order, so two lists can be compared
// entry by entry.
void Names(const Transform* t, std::vector<std::string>& out) {
    out.push_back(t->gameObject()->name);
    for (const Transform* c : t->children()) Names(c, out);
}

std::vector<std::string> Names(const Scene* scene) {
    std::vector<std::string> out;
    for (const GameObject* root : scene->GetRootGameObjects()) Names(root->transform(), out);
    return out;
}

TEST_F(SceneLoadTest, ABuildInStepsMakesABoundedNumberOfObjectsInEachAndTheSameScene) {
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates/Post.json") << R"({"name": "Post", "children": [{"name": "Cap"}, {"name": "Base"}]})";
    const json doc = json::parse(DeepScene());

    Scene* atOnce = World::Get().CreateScene("AtOnce", -1);
    SceneBuild whole(doc, "scenes/Deep.json", atOnce);
    // A budget far above the object count, so a single step must finish the scene.
    ASSERT_TRUE(whole.Step(1 << 30));

    Assets::Clear();  // the template is made again, in the steps of the second build
    SceneBuild::RegisterTemplateLoader();
    Scene* stepped = World::Get().CreateScene("Stepped", -1);
    SceneBuild build(doc, "scenes/Deep.json", stepped);
    // A step may run over its budget by the piece it is on: Post with Cap and Base is 3 objects,
    // so at most 16 + 3 = 19 appear in one step.
    constexpr int kBudget = 16, kLargestPiece = 3;  // a Post instance, or its prototype
    int steps = 0;
    float progress = build.progress();
    for (bool done = false; !done; ++steps) {
        const std::size_t before = World::Get().liveObjectCount();
        done = build.Step(kBudget);
        // The difference is unsigned: a step that lowered the live count would wrap to a huge
        // number and fail here too.
        EXPECT_LE(World::Get().liveObjectCount() - before, std::size_t(kBudget + kLargestPiece)) << "step " << steps;
        EXPECT_GE(build.progress(), progress);
        progress = build.progress();
        ASSERT_LT(steps, 1000);
    }
    EXPECT_EQ(progress, 1.0f);
    const std::vector<std::string> names = Names(stepped);
    // With 251 names this is 251 / 19 = 13, so at least 14 steps are needed; a build that did its
    // work in one go would fail.
    EXPECT_GT(steps, int(names.size()) / (kBudget + kLargestPiece));
    EXPECT_EQ(names, Names(atOnce)) << "the same objects in the same order";
    EXPECT_EQ(names.size(), 251u);  // Sun, Level, its 150 children, 15 × 2 in the Posts, 19 × 2 grandchildren, a chain of 31
}

TEST_F(SceneLoadTest, AnErrorDeepInAStepwiseBuildNamesTheFileObjectAndComponent) {
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates/Post.json") << R"({"name": "Post", "children": [{"name": "Cap"}, {"name": "Base"}]})";
    Scene* scene = World::Get().CreateScene("Bad", -1);
    // 77 is a multiple of 7 but not of 10, so G77b exists. The Posts ahead of it need the template
    // file, or the build would fail on those first.
    SceneBuild build(json::parse(DeepScene("G77b")), "scenes/Deep.json", scene);
    std::string error;
    try {
        // The error has to come out of Step, as the constructor is outside the try. If nothing is
        // thrown, the text stays empty and both searches below fail.
        for (int i = 0; i < 1000 && !build.Step(16); ++i) {
        }
    } catch (const ContentError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("content/scenes/Deep.json: object \"G77b\""), std::string::npos) << error;
    EXPECT_NE(error.find("NoSuchBehaviour"), std::string::npos) << error;
}

TEST_F(SceneLoadTest, UnknownScenesAreRefusedWithAnError) {
    auto& sm = SceneManager::Get();
    EXPECT_EQ(sm.LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(sm.LoadSceneAsync(7), nullptr);
    EXPECT_TRUE(Log::Contains("Nowhere"));
    EXPECT_EQ(sm.activeSceneName(), "First");
}

}  // namespace
