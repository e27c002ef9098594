#pragma once
// Base of the controls: interactable flag, the graphic it tints, pressed state.
// Subclasses override the pointer calls and call the base first.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Selectable : public Behaviour, public PointerHandler {
public:
    Selectable();
    static void Describe(Schema<Selectable>& s);

    Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value);
    // Interactable, enabled and active.
    bool IsInteractable() const;
    bool isPressed() const { return _pressed; }
    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Applies the tint of the current state to the target graphic.
    void UpdateTint();
    static const std::vector<Selectable*>& AllEnabled();

protected:
    bool _interactable = true;
    bool _pressed = false;
};

}  // namespace engine
