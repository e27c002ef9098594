// Controls under the pointer: sliders follow the finger, hooks of subclasses run after the
// control's own handling, the top-most raycast target takes the press, toggles and drop-downs.
#include <vector>

#include "UITestSupport.h"

using namespace engine;

namespace {

class ControlsTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        canvas = UI::CreateCanvas();
    }
    Canvas* canvas = nullptr;
};

// A slider that zeroes what it steers when the finger lifts, as the steering slider does.
class ReleasingSlider : public Slider {
public:
    static void Describe(Schema<ReleasingSlider>& s) { s.Base<Slider>(); }
    std::vector<std::string>* journal = nullptr;
    void OnPointerUp(const PointerEventData& e) override {
        Slider::OnPointerUp(e);
        journal->push_back(std::string("hook, pressed=") + (isPressed() ? "yes" : "no") + ", value=" + std::to_string(value()));
        steering = 0.0f;
    }
    float steering = 0.0f;
};
REGISTER_COMPONENT(ReleasingSlider);

}  // namespace

TEST_F(ControlsTest, SliderDragMapsThePointerToTheValueAndNotifies) {
    Slider* s = UI::CreateSlider("Slider", canvas->transform());
    Frames(1);
    std::vector<float> seen;
    s->onValueChanged.Add([&](float v) { seen.push_back(v); });
    // 600 units wide, centred: the track runs from x = 240 to 840 at the reference size.
    Down(vec2(240 + 150, 960));
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the UI never hides the raw pointer";
    Move(vec2(240 + 450, 980));  // off the track vertically still drags
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    Move(vec2(2000, 960));
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    Move(vec2(2100, 960));  // no change, no notification
    Up(vec2(2100, 960));
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    // The handle and the fill follow the value.
    EXPECT_FLOAT_EQ(s->handleRect->anchorMin().x, 1.0f);
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax().x, 1.0f);

    // Whole numbers over a signed range, and a release elsewhere ends the drag.
    s->SetMinValue(-2);
    s->SetMaxValue(2);
    s->SetWholeNumbers(true);
    seen.clear();
    Down(vec2(540 + 40, 960));  // just right of the middle → 0.27 → 0
    EXPECT_EQ(s->value(), 0.0f);
    Move(vec2(240, 960));
    EXPECT_EQ(s->value(), -2.0f);
    Up(vec2(240, 500));
    Move(vec2(840, 960));  // no longer pressed: moving does nothing
    EXPECT_EQ(s->value(), -2.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, -2.0f}));
    s->SetValue(1e9f);
    EXPECT_EQ(s->value(), 2.0f);
    s->SetValue(std::nanf(""));
    EXPECT_EQ(s->value(), -2.0f);
}

TEST_F(ControlsTest, PointerUpHookRunsAfterTheSlidersOwnHandling) {
    Slider* base = UI::CreateSlider("Steering", canvas->transform());
    // Swap the control for the subclass, keeping its parts.
    auto* s = base->gameObject()->AddComponent<ReleasingSlider>();
    s->fillRect = base->fillRect;
    s->handleRect = base->handleRect;
    s->targetGraphic = base->targetGraphic;
    s->SetMinValue(-1);
    Destroy(base);
    std::vector<std::string> journal;
    s->journal = &journal;
    s->onValueChanged.Add([&](float v) {
        journal.push_back("changed " + std::to_string(v));
        s->steering = v;
    });
    Frames(1);
    Down(vec2(540, 960));
    Move(vec2(690, 960));
    // The last move and the release in the same frame: the drag is handled, then the release.
    Up(vec2(840, 960));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "hook, pressed=no, value=1.000000");
    EXPECT_EQ(journal[journal.size() - 2], "changed 1.000000");
    EXPECT_EQ(s->steering, 0.0f) << "what the hook reset stays reset";
    EXPECT_EQ(s->value(), 1.0f) << "the slider's value itself stays where it is";
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(ControlsTest, TopMostRaycastTargetTakesThePress) {
    Button* under = UI::CreateButton("Under", canvas->transform(), "Under");
    Button* over = UI::CreateButton("Over", canvas->transform(), "Over");
    int underClicks = 0, overClicks = 0;
    under->onClick.Add([&] { ++underClicks; });
    const auto token = over->onClick.Add([&] { ++overClicks; });
    Frames(1);
    const vec2 p = Centre(under);
    Tap(p);
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 0);
    // A label that does catch taps hands its press to the button it sits on.
    over->GetComponentInChildren<Text>()->raycastTarget = true;
    Tap(p);
    EXPECT_EQ(overClicks, 2);

    // A decoration without raycast does not block; a raycast image without handler does.
    Image* glass = UI::CreateImage("Glass", canvas->transform(), Color(1, 1, 1, 0.2f));
    UI::Stretch(glass->gameObject());
    glass->raycastTarget = false;
    over->onClick.Remove(token);
    Tap(p);
    EXPECT_EQ(underClicks, 0) << "a removed listener no longer runs, and the top button still takes it";
    glass->raycastTarget = true;
    over->onClick.Add([&] { ++overClicks; });
    Tap(p);
    EXPECT_EQ(overClicks, 2) << "blocked";

    glass->gameObject()->SetActive(false);
    over->gameObject()->SetActive(false);
    Tap(p);
    EXPECT_EQ(underClicks, 1);
    // Pressing on the button and lifting elsewhere is no click; nor is a non-interactable button.
    Down(p);
    EXPECT_TRUE(under->isPressed());
    Up(vec2(5, 5));
    EXPECT_FALSE(under->isPressed());
    under->SetInteractable(false);
    Tap(p);
    EXPECT_EQ(underClicks, 1);
    EXPECT_EQ(under->targetGraphic->tint(), under->disabledColor);
}

TEST_F(ControlsTest, PressedButtonIsTintedAndAClickThatDestroysItIsSafe) {
    Button* b = UI::CreateButton("Quit", canvas->transform(), "Quit");
    b->onClick.Add([&] { Destroy(b->gameObject()); });
    Frames(1);
    const vec2 p = Centre(b);
    Down(p);
    EXPECT_EQ(b->targetGraphic->tint(), b->pressedColor);
    Up(p);
    Frames(1);
    Tap(p);  // the button is gone: nothing to press
    SUCCEED();
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndNotifiesOnlyOnChange) {
    Toggle* t = UI::CreateToggle("Music", canvas->transform(), "Music");
    std::vector<bool> seen;
    t->onValueChanged.Add([&](bool v) { seen.push_back(v); });
    Frames(1);
    ASSERT_TRUE(t->isOn());
    Tap(Centre(t));
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(t->graphic->enabled()) << "the check mark hides";
    t->SetIsOn(false);
    t->SetIsOnWithoutNotify(true);
    t->SetIsOn(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(ControlsTest, DropdownOpensAListAndPicksAnEntry) {
    Dropdown* d = UI::CreateDropdown("Language", canvas->transform(), {"English", "Deutsch", "Français"});
    std::vector<int> seen;
    d->onValueChanged.Add([&](int v) { seen.push_back(v); });
    Frames(1);
    EXPECT_EQ(d->captionText->text, "English");
    Tap(Centre(d));
    ASSERT_TRUE(d->isExpanded());
    Frames(1);
    // Entries hang below the control, one item height (90 units) each.
    const vec2 top = Centre(d);
    Tap(vec2(top.x, top.y - 45 - 90 * 2 - 45));
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(d->captionText->text, "Français");
    EXPECT_EQ(seen, std::vector<int>{2});
    // A click beside the open list closes it unchanged.
    Tap(Centre(d));
    ASSERT_TRUE(d->isExpanded());
    Frames(1);
    Tap(vec2(20, 20));
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 2);
    // Out-of-range selections clamp; replacing the entries resets the selection.
    d->SetValue(99);
    EXPECT_EQ(d->value(), 2);
    d->ClearOptions();
    d->AddOptions({"en", "de"});
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(d->captionText->text, "en");
    EXPECT_EQ(seen, std::vector<int>{2});
}
