// UI from scene data: rect transforms swapped in by the loader, click bindings that call a
// behaviour's method by name with its argument, value-changed bindings, broken bindings reported.
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

class BindingProbe : public Behaviour {
public:
    static void Describe(Schema<BindingProbe>& s) {
        s.Method("Plain", &BindingProbe::Plain);
        s.Method("TakeInt", &BindingProbe::TakeInt);
        s.Method("TakeFloat", &BindingProbe::TakeFloat);
        s.Method("TakeString", &BindingProbe::TakeString);
        s.Method("TakeBool", &BindingProbe::TakeBool);
    }
    void Plain() { calls.push_back("Plain"); }
    void TakeInt(int v) { calls.push_back("Int " + std::to_string(v)); }
    void TakeFloat(float v) { calls.push_back("Float " + std::to_string(v)); }
    void TakeString(const std::string& v) { calls.push_back("String " + v); }
    void TakeBool(bool v) { calls.push_back(std::string("Bool ") + (v ? "true" : "false")); }
    static inline std::vector<std::string> calls;
};
REGISTER_BEHAVIOUR(BindingProbe);

class SceneDataTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Assets::SetContentRoot(PD_UI_FIXTURES);
        SceneBuild::RegisterTemplateLoader();
        SceneManager::Get().Reset();
        SceneManager::Get().LoadSceneList();
        BindingProbe::calls.clear();
    }
    void TearDown() override {
        SceneManager::Get().Reset();
        UITest::TearDown();
    }
};

}  // namespace

TEST_F(SceneDataTest, ClickBindingsCallTheNamedMethodWithItsArgument) {
    SceneManager::Get().LoadSceneNow("Bindings");
    Frames(1);
    GameObject* plain = GameObject::Find("Canvas/Plain");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dynamic_cast<RectTransform*>(plain->transform()), nullptr) << "the loader swaps in the RectTransform";
    // At the reference size the canvas scale is 1: the button covers (0, 0) … (200, 100).
    Tap(vec2(100, 50));
    EXPECT_EQ(BindingProbe::calls, std::vector<std::string>{"Plain"});

    BindingProbe::calls.clear();
    Tap(vec2(400, 50));
    EXPECT_EQ(BindingProbe::calls, (std::vector<std::string>{"Int 3", "Float 0.500000", "Float 2.000000", "String Level_Theme", "Bool true"}));
}

TEST_F(SceneDataTest, BrokenBindingsAreReportedOnceAndTheRestStillRun) {
    SceneManager::Get().LoadSceneNow("Bindings");
    Frames(1);
    EXPECT_TRUE(Log::Contains("Button 'Broken': onClick[0] cannot be called: BindingProbe has no method \"NoSuchMethod\""));
    EXPECT_TRUE(Log::Contains("Button 'Broken': onClick[1] cannot be called: BindingProbe.TakeInt takes an int, the binding gives a string"));
    Tap(vec2(700, 50));
    EXPECT_EQ(BindingProbe::calls, std::vector<std::string>{"Plain"});
}

TEST_F(SceneDataTest, ValueChangedBindingPassesTheSlidersValue) {
    SceneManager::Get().LoadSceneNow("Bindings");
    Frames(1);
    auto* slider = GameObject::Find("Canvas/Slider")->GetComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 4.0f);
    // The slider is 600 wide around x = 540: x = 540 + 90 is 0.65 of the way → 6.5 → 6 (half to even).
    Tap(vec2(540 + 90, 960 + 300));
    EXPECT_EQ(slider->value(), 6.0f);
    EXPECT_EQ(BindingProbe::calls, std::vector<std::string>{"Float 6.000000"});
}

TEST_F(SceneDataTest, TheControlsFixtureBuildsEveryControl) {
    SceneManager::Get().LoadSceneNow("Controls");
    Frames(2);
    EXPECT_NE(FindObjectOfType<Button>(), nullptr);
    EXPECT_NE(FindObjectOfType<Toggle>(), nullptr);
    auto* dropdown = FindObjectOfType<Dropdown>();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->captionText->text, "Deutsch");
    EXPECT_EQ(FindObjectsOfType<Slider>().size(), 2u);
    // Every graphic draws; text goes through the font atlas.
    DrawList2D list;
    UISystem::Get().Draw(list);
    EXPECT_GT(list.indices.size() / 6, 100u);
    bool sawAtlas = false;
    for (const auto& c : list.commands) sawAtlas |= c.texture && c.texture->path.find("#atlas") != std::string::npos;
    EXPECT_TRUE(sawAtlas);
    for (const auto& e : Log::Captured()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}
