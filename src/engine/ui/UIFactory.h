#pragma once
// Building UI elements in code (tests, generated lists, game code that makes labels). Scene data
// builds the same trees from "transform": {"type": "RectTransform", ...} entries.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::UI {

// An object with a RectTransform under parent (a root when parent is null).
GameObject* CreateElement(const std::string& name, Transform* parent = nullptr);
RectTransform* Rect(GameObject* go);
// Places a rectangle: anchors, pivot, anchored position and size delta in one call.
void Place(GameObject* go, vec2 anchorMin, vec2 anchorMax, vec2 anchoredPosition, vec2 sizeDelta, vec2 pivot = vec2(0.5f));
// Stretches a rectangle over its parent with the given inset.
void Stretch(GameObject* go, float inset = 0.0f);

Canvas* CreateCanvas(const std::string& name = "Canvas");
Image* CreateImage(const std::string& name, Transform* parent, Color color = Color::White());
Text* CreateText(const std::string& name, Transform* parent, const std::string& text, float fontSize = 36.0f,
                 TextAlignment alignment = TextAlignment::Center);
Button* CreateButton(const std::string& name, Transform* parent, const std::string& label);
// A horizontal slider with background, fill area and handle slide area, as the scene data builds it.
Slider* CreateSlider(const std::string& name, Transform* parent);
Toggle* CreateToggle(const std::string& name, Transform* parent, const std::string& label);
Dropdown* CreateDropdown(const std::string& name, Transform* parent, const std::vector<std::string>& options);

}  // namespace engine::UI
