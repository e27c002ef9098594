/*
 * Builds ready-made UI objects in code. Every builder starts from CreateElement, which gives the
 * object a RectTransform, and sets anchors and size through Place. The compound controls add their
 * child graphics first, then the control component, and finally wire the two together, returning
 * the component for further changes.
 */
#include "engine/ui/UIFactory.h"

namespace engine::UI {

GameObject* CreateElement(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    // Place and Rect depend on this: with a plain transform Rect returns null.
    go->ReplaceTransform<RectTransform>();
    return go;
}

RectTransform* Rect(GameObject* go) { return go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr; }

void Place(GameObject* go, vec2 anchorMin, vec2 anchorMax, vec2 anchoredPosition, vec2 sizeDelta, vec2 pivot) {
    RectTransform* r = Rect(go);
    // A null object or one without a RectTransform is silently left alone.
    if (!r) return;
    r->SetAnchors(anchorMin, anchorMax);
    r->SetPivot(pivot);
    r->SetSizeDelta(sizeDelta);
    r->SetAnchoredPosition(anchoredPosition);
}

// The size is relative to the parent once the anchors span it, so the inset is taken off twice,
// once for each side: an inset of 10 in a 64-unit box leaves 44.
void Stretch(GameObject* go, float inset) { Place(go, vec2(0.0f), vec2(1.0f), vec2(0.0f), vec2(-2.0f * inset)); }

Canvas* CreateCanvas(const std::string& name) {
    GameObject* go = CreateElement(name);
    return go->AddComponent<Canvas>();
}

Image* CreateImage(const std::string& name, Transform* parent, Color color) {
    auto* img = CreateElement(name, parent)->AddComponent<Image>();
    img->color = color;
    return img;
}

Text* CreateText(const std::string& name, Transform* parent, const std::string& text, float fontSize, TextAlignment alignment) {
    auto* t = CreateElement(name, parent)->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    return t;
}

Button* CreateButton(const std::string& name, Transform* parent, const std::string& label) {
    Image* bg = CreateImage(name, parent, Color(0.25f, 0.45f, 0.85f, 1.0f));
    Place(bg->gameObject(), vec2(0.5f), vec2(0.5f), vec2(0.0f), vec2(360, 110));
    // Text turns off raycastTarget in its constructor, so the label does not take presses meant
    // for the background.
    Text* t = CreateText("Label", bg->transform(), label, 44.0f, TextAlignment::Center);
    Stretch(t->gameObject());
    auto* b = bg->gameObject()->AddComponent<Button>();
    b->targetGraphic = bg;
    // The graphic is assigned only after the component has been added, so the tint is refreshed
    // once it is known.
    b->UpdateTint();
    return b;
}

Slider* CreateSlider(const std::string& name, Transform* parent) {
    GameObject* root = CreateElement(name, parent);
    Place(root, vec2(0.5f), vec2(0.5f), vec2(0.0f), vec2(600, 60));
    Image* bg = CreateImage("Background", root->transform(), Color(0.2f, 0.2f, 0.25f, 1.0f));
    // Anchors from 0.25 to 0.75 give a bar half the root's height, 30 of 60. The fill area uses
    // the same anchors so that the two coincide.
    Place(bg->gameObject(), vec2(0, 0.25f), vec2(1, 0.75f), vec2(0.0f), vec2(0.0f));
    GameObject* fillArea = CreateElement("Fill Area", root->transform());
    Place(fillArea, vec2(0, 0.25f), vec2(1, 0.75f), vec2(0.0f), vec2(0.0f));
    Image* fill = CreateImage("Fill", fillArea->transform(), Color(0.3f, 0.8f, 0.4f, 1.0f));
    // Both x anchors are 0 and the width is 0, so the fill has no extent until its rectangle is
    // changed.
    Place(fill->gameObject(), vec2(0.0f), vec2(0, 1), vec2(0.0f), vec2(0.0f));
    GameObject* slideArea = CreateElement("Handle Slide Area", root->transform());
    Stretch(slideArea);
    Image* handle = CreateImage("Handle", slideArea->transform(), Color::White());
    // Fixed width of 60, with the height following the slide area.
    Place(handle->gameObject(), vec2(0, 0), vec2(0, 1), vec2(0.0f), vec2(60, 0));
    auto* s = root->AddComponent<Slider>();
    s->fillRect = Rect(fill->gameObject());
    s->handleRect = Rect(handle->gameObject());
    s->targetGraphic = handle;
    // Must follow the assignment of fillRect and handleRect, which it needs in order to place
    // them.
    s->UpdateVisuals();
    return s;
}

Toggle* CreateToggle(const std::string& name, Transform* parent, const std::string& label) {
    GameObject* root = CreateElement(name, parent);
    Place(root, vec2(0.5f), vec2(0.5f), vec2(0.0f), vec2(420, 80));
    // An invisible image over the whole toggle: the label is part of what can be tapped.
    root->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    Image* box = CreateImage("Background", root->transform(), Color::White());
    Place(box->gameObject(), vec2(0, 0.5f), vec2(0, 0.5f), vec2(40, 0), vec2(64, 64));
    Image* check = CreateImage("Checkmark", box->transform(), Color(0.1f, 0.6f, 0.2f, 1.0f));
    Stretch(check->gameObject(), 10.0f);
    Text* t = CreateText("Label", root->transform(), label, 40.0f, TextAlignment::Left);
    // Makes room for the box: with a centred pivot, the label loses 100 units of width and moves
    // 50 right, so it starts 100 in and ends at the root's right edge.
    Place(t->gameObject(), vec2(0, 0), vec2(1, 1), vec2(50, 0), vec2(-100, 0));
    auto* tg = root->AddComponent<Toggle>();
    tg->targetGraphic = box;
    tg->graphic = check;
    tg->UpdateTint();
    return tg;
}

Dropdown* CreateDropdown(const std::string& name, Transform* parent, const std::vector<std::string>& options) {
    Image* bg = CreateImage(name, parent, Color(0.9f, 0.9f, 0.92f, 1.0f));
    Place(bg->gameObject(), vec2(0.5f), vec2(0.5f), vec2(0.0f), vec2(480, 90));
    Text* caption = CreateText("Label", bg->transform(), "", 40.0f, TextAlignment::Left);
    caption->color = Color(0.1f, 0.1f, 0.12f, 1.0f);
    // With a centred pivot this leaves 20 units free on the left and 40 on the right.
    Place(caption->gameObject(), vec2(0), vec2(1), vec2(-10, 0), vec2(-60, 0));
    auto* d = bg->gameObject()->AddComponent<Dropdown>();
    d->targetGraphic = bg;
    d->captionText = caption;
    // Added after captionText is set, so the dropdown has its label by the time the options
    // arrive.
    d->AddOptions(options);
    return d;
}

}  // namespace engine::UI
