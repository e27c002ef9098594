/*
 * Keeps a selected index into a list of strings, mirrors that entry in an optional caption and
 * builds the pop-up list afresh each time it opens. Show parents the list and its rows to a
 * full-size blocker, so Hide has a single object to destroy. Picking a row goes through SetValue,
 * and Set stores the index and refreshes the caption before it notifies bindings, then listeners.
 * Disabling or destroying the control also closes the list, which lives under the canvas and not
 * under the control.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/ui/UIFactory.h"

namespace engine {

void Dropdown::Describe(Schema<Dropdown>& s) {
    s.Base<Selectable>();
    s.Field("captionText", &Dropdown::captionText);
    s.Field("options", &Dropdown::_options);
    s.Field("value", &Dropdown::_value);
    s.Field("itemHeight", &Dropdown::itemHeight);
    s.Field("itemFontSize", &Dropdown::itemFontSize);
    s.Field("listColor", &Dropdown::listColor);
    s.Field("itemColor", &Dropdown::itemColor);
    s.Field("itemTextColor", &Dropdown::itemTextColor);
    s.Field("onValueChanged", &Dropdown::valueChangedBindings);
    s.Method("SetValue", &Dropdown::SetValue);
    s.Method("Show", &Dropdown::Show);
    s.Method("Hide", &Dropdown::Hide);
}
REGISTER_COMPONENT(Dropdown);

void Dropdown::Awake() {
    Selectable::Awake();
    ReportBrokenBindings(valueChangedBindings, "Dropdown", gameObject()->name, "onValueChanged");
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnDestroy() { Hide(); }

void Dropdown::ClearOptions() {
    _options.clear();
    _value = 0;
    RefreshShownValue();
}

// The selection stays and nothing is notified: after ClearOptions it is 0, so the first new entry
// shows at once, and a later SetValue(0) counts as no change.
void Dropdown::AddOptions(const std::vector<std::string>& entries) {
    _options.insert(_options.end(), entries.begin(), entries.end());
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (!captionText) return;
    captionText->text = _value >= 0 && _value < int(_options.size()) ? _options[std::size_t(_value)] : std::string();
}

void Dropdown::Set(int index, bool notify) {
    // With three entries, 9 becomes 2 and -1 becomes 0; the clamped index is what gets compared,
    // so asking for 9 while 2 is selected notifies nobody.
    index = _options.empty() ? 0 : std::clamp(index, 0, int(_options.size()) - 1);
    if (index == _value) {
        RefreshShownValue();
        return;
    }
    _value = index;
    RefreshShownValue();
    if (!notify) return;
    MethodArg arg;
    arg.kind = MethodArg::Kind::Int;
    arg.i = index;
    arg.f = float(index);
    InvokeBindings(valueChangedBindings, arg);
    onValueChanged.Invoke(index);
}

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    if (isExpanded()) Hide();
    else Show();
}

void Dropdown::Show() {
    if (isExpanded() || !IsInteractable()) return;
    Canvas* canvas = GetComponentInParent<Canvas>();
    RectTransform* self = rectTransform();
    if (!canvas || !self) return;
    // The list goes last in the root canvas so it draws over everything; the blocker behind it
    // takes the click that closes it.
    Transform* root = canvas->transform();
    Image* blocker = UI::CreateImage("Dropdown Blocker", root, Color(0, 0, 0, 0));
    UI::Stretch(blocker->gameObject());
    auto* closer = blocker->gameObject()->AddComponent<Button>();
    // The click listeners sit on objects outside this control, so they hold a Ref and test it on
    // entry instead of capturing this.
    Ref<Dropdown> me(this);
    closer->onClick.Add([me] {
        if (me) me->Hide();
    });

    vec3 corners[4];
    self->GetWorldCorners(corners);
    // Corners are in pixels but the height is in canvas units, hence the scale: four rows of 90 at
    // scale 0.5 need 180 pixels, which fit below a corner at y 200 but not at 150.
    const float scale = canvas->scaleFactor();
    const float width = self->size().x;
    const float height = itemHeight * float(_options.size());
    Image* list = UI::CreateImage("Dropdown List", blocker->transform(), listColor);
    RectTransform* lr = UI::Rect(list->gameObject());
    lr->SetAnchors(vec2(0.0f), vec2(0.0f));
    lr->SetSizeDelta(vec2(width, height));
    // Below the control, unless the screen ends first.
    const bool below = corners[0].y - height * scale >= 0.0f;
    lr->SetPivot(below ? vec2(0, 1) : vec2(0, 0));
    lr->SetPosition(below ? corners[0] : corners[3]);

    for (std::size_t i = 0; i < _options.size(); ++i) {
        const bool selected = int(i) == _value;
        Color c = itemColor;
        if (selected) c = Color(std::min(1.0f, c.r + 0.15f), std::min(1.0f, c.g + 0.15f), std::min(1.0f, c.b + 0.15f), c.a);
        Image* item = UI::CreateImage("Item " + std::to_string(i) + ": " + _options[i], list->transform(), c);
        UI::Place(item->gameObject(), vec2(0, 1), vec2(1, 1), vec2(0, -itemHeight * float(i)), vec2(-8, itemHeight - 6), vec2(0.5f, 1));
        // Centres the row in its slot: with itemHeight 90, row 1 is 84 high and starts at 93,
        // leaving 3 units free at each end of 90 to 180.
        UI::Rect(item->gameObject())->SetAnchoredPosition(vec2(0, -itemHeight * float(i) - 3));
        Text* label = UI::CreateText("Label", item->transform(), _options[i], itemFontSize, TextAlignment::Left);
        label->color = itemTextColor;
        UI::Stretch(label->gameObject(), 0.0f);
        UI::Rect(label->gameObject())->SetSizeDelta(vec2(-40, 0));
        auto* b = item->gameObject()->AddComponent<Button>();
        b->targetGraphic = item;
        const int index = int(i);
        b->onClick.Add([me, index] {
            if (!me) return;
            me->SetValue(index);
            me->Hide();
        });
    }
    _list = blocker->gameObject();
}

void Dropdown::Hide() {
    if (!_list) return;
    GameObject* list = _list.Get();
    // Cleared first, so isExpanded() is already false and a repeated Hide returns early;
    // deactivating then takes the list out of hit tests whenever Destroy takes effect.
    _list.Reset();
    list->SetActive(false);
    Destroy(list);
}

}  // namespace engine
