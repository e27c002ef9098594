// UI from scene data: rect transforms swapped in by the loader, click bindings that call a
// behaviour's method by name with its argument, value-changed bindings, broken bindings reported.
#include <algorithm>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

// Records what the bindings call: each method appends its name, and its argument if it has one, to
// one shared list, so a single comparison checks which methods ran, in what order and with which
// converted values.
class BindingProbe : public Behaviour {
public:
    // Scene data finds methods by these strings, so they must match the "method" entries in the
    // fixtures.
    static void Describe(Schema<BindingProbe>& s) {
        s.Method("Plain", &BindingProbe::Plain);
        s.Method("TakeInt", &BindingProbe::TakeInt);
        s.Method("TakeFloat", &BindingProbe::TakeFloat);
        s.Method("TakeString", &BindingProbe::TakeString);
        s.Method("TakeBool", &BindingProbe::TakeBool);
    }
    void Plain() { calls.push_back("Plain"); }
    void TakeInt(int v) { calls.push_back("Int " + std::to_string(v)); }
    // std::to_string writes six decimals, which is why the tests expect "Float 0.500000" for 0.5.
    void TakeFloat(float v) { calls.push_back("Float " + std::to_string(v)); }
    void TakeString(const std::string& v) { calls.push_back("String " + v); }
    void TakeBool(bool v) { calls.push_back(std::string("Bool ") + (v ? "true" : "false")); }
    // Static, so tests can read it without finding the probe in the loaded scene. It therefore
    // outlives scenes and tests, and SetUp has to clear it.
    static inline std::vector<std::string> calls;
};
REGISTER_BEHAVIOUR(BindingProbe);

class SceneDataTest : public uitest::UITest {
protected:
    // The content root points at the fixtures before the scene list is loaded, and the calls are
    // cleared last, so a test sees only what happens after its own scene load.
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
    // One tap runs all five bindings in list order. The extra parentheses keep the macro from
    // splitting the braced list at its commas.
    EXPECT_EQ(BindingProbe::calls, (std::vector<std::string>{"Int 3", "Float 0.500000", "Float 2.000000", "String Level_Theme", "Bool true"}));

    // The calls run from a copy kept between presses: a shorter list after a longer one calls only its own.
    BindingProbe::calls.clear();
    Tap(vec2(100, 50));
    EXPECT_EQ(BindingProbe::calls, std::vector<std::string>{"Plain"});
}

TEST_F(SceneDataTest, BrokenBindingsAreReportedOnceAndTheRestStillRun) {
    SceneManager::Get().LoadSceneNow("Bindings");
    Frames(1);
    // Both reports are expected before any tap, so bindings are checked without waiting for a
    // press. The index in the message is the entry's place in the onClick list.
    EXPECT_TRUE(Log::Contains("Button 'Broken': onClick[0] cannot be called: BindingProbe has no method \"NoSuchMethod\""));
    EXPECT_TRUE(Log::Contains("Button 'Broken': onClick[1] cannot be called: BindingProbe.TakeInt takes an int, the binding gives a string"));
    Tap(vec2(700, 50));
    // Exactly one call: the two broken entries are skipped without stopping the valid one on the
    // same button.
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
    // The list holds a single entry, so setting the starting value of 4 at load called nothing,
    // and the binding received the rounded 6 rather than the raw 6.5.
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
    // Each quad takes six indices, so this asks for more than 100 quads.
    EXPECT_GT(list.indices.size() / 6, 100u);
    bool sawAtlas = false;
    for (const auto& c : list.commands) sawAtlas |= c.texture && c.texture->path.find("#atlas") != std::string::npos;
    EXPECT_TRUE(sawAtlas);
    for (const auto& e : Log::Captured()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

TEST_F(SceneDataTest, AScenesInterfaceFillsTheOverlayAtItsLoadOnlyWhereItIsDrawn) {
    // Drawn: the overlay holds the interface, its text too, before the scene's first frame.
    for (const bool drawn : {false, true}) {
        // Cleared in each round, so that commands left by an earlier load can't pass for this
        // one's.
        DrawList2D::Overlay().Clear();
        UISystem::Get().drawEnabled = drawn;
        SceneManager::Get().LoadSceneNow("Controls");
        const auto& commands = DrawList2D::Overlay().commands;
        const auto atlas = std::find_if(commands.begin(), commands.end(),
                                        [](const DrawCommand2D& c) { return c.texture && c.texture->path.find("#atlas") != std::string::npos; });
        EXPECT_EQ(commands.empty(), !drawn) << drawn;
        EXPECT_EQ(atlas != commands.end(), drawn) << drawn;
    }
    // The UI system and the overlay are shared by all tests, so the drawing switch and the
    // commands are put back by hand.
    UISystem::Get().drawEnabled = false;
    DrawList2D::Overlay().Clear();
}

TEST_F(SceneDataTest, EachSceneLoadStartsTheGlyphAtlasOverWithOnlyThatScenesGlyphs) {
    // A session's menus and levels must not add up in the atlas: after a load it holds what that
    // scene shows, in the same places as in a session that began with it (the same picture).
    UISystem::Get().drawEnabled = true;
    // Finds the first overlay command drawn from a glyph atlas, known by "#atlas" in its texture's
    // path. The cast gives both returns the same type, which the lambda's deduced return type
    // needs.
    auto overlayAtlas = [] {
        for (const DrawCommand2D& c : DrawList2D::Overlay().commands)
            if (c.texture && c.texture->path.find("#atlas") != std::string::npos) return c.texture;
        return static_cast<const Texture2D*>(nullptr);
    };
    SceneManager::Get().LoadSceneNow("Controls");
    const Texture2D* atlas = overlayAtlas();
    ASSERT_NE(atlas, nullptr);
    const int rows = atlas->height;
    // A copy, because the same atlas object is refilled by the later loads and compared with these
    // pixels.
    const std::vector<std::uint8_t> pixels = atlas->AllPixels();

    // Another scene's large title fills many more rows of the same atlas.
    Canvas* other = UI::CreateCanvas("OtherScene");
    Text* title = UI::CreateText("Title", other->transform(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", 150.0f);
    UI::Place(title->gameObject(), vec2(0.5f), vec2(0.5f), vec2(0), vec2(8000, 400));
    DrawList2D scratch;
    // Laying the title out for drawing puts its glyphs into the atlas; the quads go to a scratch
    // list, so the overlay stays as it was.
    title->Populate(scratch);
    // If the title fitted into the existing rows, the height check after the reload would pass
    // without any reset.
    ASSERT_GT(atlas->height, rows) << "the title should need more rows than the scene";

    SceneManager::Get().LoadSceneNow("Controls");
    ASSERT_EQ(overlayAtlas(), atlas) << "the same font draws the scene";
    EXPECT_EQ(atlas->height, rows);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print the pixel contents.
    EXPECT_TRUE(atlas->AllPixels() == pixels) << "the scene's glyphs lie where a first load put them";
    EXPECT_EQ(atlas->changedSince, 0u) << "a renderer's copy holds the old glyphs: the next upload is whole";
    UISystem::Get().drawEnabled = false;
    DrawList2D::Overlay().Clear();
}

TEST_F(SceneDataTest, BrokenRectFieldsAndBindingArgumentsNameTheFileAndField) {
    const json badAnchor = json::parse(R"({"name": "Panel",
        "transform": {"type": "RectTransform", "fields": {"anchorMin": "left"}}})");
    try {
        SceneBuild build(badAnchor, "templates/BadPanel.json", nullptr);
        // Step returns true once the build is finished, so the loop ends either there, which
        // reaches FAIL, or through the ContentError. Construction is inside the try as well, so
        // the error may come from either place.
        while (!build.Step(10)) {}
        FAIL() << "a broken field must stop the build";
    } catch (const ContentError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("templates/BadPanel.json"), std::string::npos) << m;
        EXPECT_NE(m.find("anchorMin"), std::string::npos) << m;
    }
    // A list as argument stops the build even though Plain takes none. This is stricter than an
    // argument of the wrong type for its method, which is only logged while the scene still loads.
    const json badArgument = json::parse(R"({"name": "B",
        "components": [{"type": "Button", "fields": {"onClick": [{"method": "Plain", "argument": [1, 2]}]}}]})");
    try {
        SceneBuild build(badArgument, "templates/BadButton.json", nullptr);
        while (!build.Step(10)) {}
        FAIL() << "a list is no argument";
    } catch (const ContentError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("templates/BadButton.json"), std::string::npos) << m;
        EXPECT_NE(m.find("argument"), std::string::npos) << m;
        EXPECT_NE(m.find("an int, float, string or bool argument"), std::string::npos) << m;
    }
}

// Expected order is D, A, B, C: the canvas with order 1 comes before the one with order 5, and
// within a canvas a child follows its parent and precedes the parent's next sibling.
TEST_F(SceneDataTest, DrawOrderIsHierarchyOrderAndCanvasesSortByOrder) {
    Canvas* back = UI::CreateCanvas("Back");
    Canvas* front = UI::CreateCanvas("Front");
    back->sortingOrder = 5;
    front->sortingOrder = 1;  // draws first despite coming second
    Image* a = UI::CreateImage("A", back->transform(), Color(1, 0, 0, 1));
    Image* b = UI::CreateImage("B", a->transform(), Color(0, 1, 0, 1));
    Image* c = UI::CreateImage("C", back->transform(), Color(0, 0, 1, 1));
    Image* d = UI::CreateImage("D", front->transform(), Color(1, 1, 0, 1));
    // A canvas made on a plain object gets its rectangle.
    GameObject* plain = GameObject::Create("Plain");
    plain->AddComponent<Canvas>();
    EXPECT_NE(dynamic_cast<RectTransform*>(plain->transform()), nullptr);
    Frames(1);
    DrawList2D list;
    UISystem::Get().Draw(list);
    // Four images of four vertices each; the canvases add none themselves, so vertex i * 4 below
    // is the first corner of the i-th image drawn.
    ASSERT_EQ(list.vertices.size(), 16u);
    const vec4 order[] = {d->color.ToVec4(), a->color.ToVec4(), b->color.ToVec4(), c->color.ToVec4()};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.vertices[std::size_t(i) * 4].color, order[i]) << i;
    // The raycast agrees with the draw order: where images overlap at this point, the one drawn
    // last is hit.
    EXPECT_EQ(EventSystem::RaycastTop(vec2(540, 960)), c);
}
