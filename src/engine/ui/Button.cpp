/*
 * A pointer click and a direct call to Click share one path: unless the button is interactable
 * nothing happens, otherwise the scene bindings run before the listeners added in code.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

void Button::Describe(Schema<Button>& s) {
    s.Base<Selectable>();
    s.Field("onClick", &Button::clickBindings);
    s.Method("Click", &Button::Click);
}
REGISTER_COMPONENT(Button);

void Button::Awake() {
    Selectable::Awake();
    ReportBrokenBindings(clickBindings, "Button", gameObject()->name, "onClick");
}

void Button::Click() {
    if (!IsInteractable()) return;
    InvokeBindings(clickBindings);
    onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

}  // namespace engine
