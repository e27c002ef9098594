#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

class SceneLoadTest : public coretest::WorldTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        WorldTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("pd_sceneload_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes.json") << R"({"scenes": ["First", "Second"]})";
        std::ofstream(dir / "scenes/First.json") << R"({"objects": [{"name": "Old"}]})";
        std::string many = R"({"objects": [)";
        for (int i = 0; i < 300; ++i) many += std::string(i ? "," : "") + R"({"name": "N)" + std::to_string(i) + "\"}";
        std::ofstream(dir / "scenes/Second.json") << many + "]}";
        Assets::SetContentRoot(dir.string());
        SceneBuild::RegisterTemplateLoader();
        auto& sm = SceneManager::Get();
        sm.Reset();
        sm.LoadSceneList();
        World::Get().AddSystem(&sm);
        sm.LoadSceneNow("First");
    }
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
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(sm.activeSceneName(), "Second");
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
    EXPECT_NE(GameObject::Find("N299"), nullptr);
}

TEST_F(SceneLoadTest, UnknownScenesAreRefusedWithAnError) {
    auto& sm = SceneManager::Get();
    EXPECT_EQ(sm.LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(sm.LoadSceneAsync(7), nullptr);
    EXPECT_TRUE(Log::Contains("Nowhere"));
    EXPECT_EQ(sm.activeSceneName(), "First");
}

}  // namespace
