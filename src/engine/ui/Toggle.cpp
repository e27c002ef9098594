/*
 * Keeps an on/off state and shows or hides a graphic to match. Clicks and SetIsOn go through Set,
 * which updates the state and graphic before it notifies.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

void Toggle::Describe(Schema<Toggle>& s) {
    s.Base<Selectable>();
    s.Field("graphic", &Toggle::graphic);
    s.Field("isOn", &Toggle::_isOn);
    s.Field("onValueChanged", &Toggle::valueChangedBindings);
    s.Method("SetIsOn", &Toggle::SetIsOn);
}
REGISTER_COMPONENT(Toggle);

void Toggle::Awake() {
    Selectable::Awake();
    ReportBrokenBindings(valueChangedBindings, "Toggle", gameObject()->name, "onValueChanged");
}

void Toggle::OnEnable() {
    // The reflected isOn field writes _isOn directly, bypassing Set, so the graphic is brought
    // into line here.
    Selectable::OnEnable();
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (graphic) graphic->SetEnabled(_isOn);
}

void Toggle::Set(bool value, bool notify) {
    // Setting the current value notifies nobody. Otherwise bindings run before onValueChanged, and
    // both already see the new state.
    if (value == _isOn) return;
    _isOn = value;
    UpdateGraphic();
    if (!notify) return;
    MethodArg arg;
    arg.kind = MethodArg::Kind::Bool;
    arg.b = value;
    InvokeBindings(valueChangedBindings, arg);
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

}  // namespace engine
