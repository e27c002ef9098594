/*
 * Keeps a control's interactable and pressed state, shows it as a tint on a graphic, and lists the
 * enabled controls. State changes made through the methods end in UpdateTint, so code that writes
 * the fields directly must call it too.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/WithRoom.h"

namespace engine {

namespace {
std::vector<Selectable*>& EnabledSelectables() {
    // Room for more than a screen ever shows at once, so that enabling a control never grows it.
    static std::vector<Selectable*> list = WithRoom<Selectable*>(64);
    return list;
}
}  // namespace

Selectable::Selectable() { ReceiveFrameCalls(false, false, false); }

void Selectable::Describe(Schema<Selectable>& s) {
    s.Field("interactable", &Selectable::_interactable);
    s.Field("targetGraphic", &Selectable::targetGraphic);
    s.Field("normalColor", &Selectable::normalColor);
    s.Field("pressedColor", &Selectable::pressedColor);
    s.Field("disabledColor", &Selectable::disabledColor);
}

const std::vector<Selectable*>& Selectable::AllEnabled() { return EnabledSelectables(); }

// A graphic that is already assigned wins over the one on the same object.
void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    EnabledSelectables().push_back(this);
    UpdateTint();
}

// Drops the press, so a control disabled while held does not come back pressed.
void Selectable::OnDisable() {
    auto& list = EnabledSelectables();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    _pressed = false;
    UpdateTint();
}

bool Selectable::IsInteractable() const { return _interactable && enabled() && gameObject()->activeInHierarchy(); }

void Selectable::SetInteractable(bool value) {
    _interactable = value;
    if (!value) _pressed = false;
    UpdateTint();
}

// Not interactable outranks pressed. The enabled state plays no part here, so a disabled but
// interactable control gets normalColor.
void Selectable::UpdateTint() {
    if (!targetGraphic) return;
    targetGraphic->SetTint(!_interactable ? disabledColor : _pressed ? pressedColor : normalColor);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    UpdateTint();
}

// Runs without an interactable check, so a press always ends.
void Selectable::OnPointerUp(const PointerEventData&) {
    _pressed = false;
    UpdateTint();
}

}  // namespace engine
