#pragma once
// An on/off switch; a click flips it. The check graphic is shown while on.
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable {
public:
    static void Describe(Schema<Toggle>& s);

    Ref<Graphic> graphic;  // the check mark
    Event<bool> onValueChanged;
    std::vector<EventBinding> valueChangedBindings;

    bool isOn() const { return _isOn; }
    // Notifies when the state changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void Awake() override;
    void OnEnable() override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    void Set(bool value, bool notify);
    void UpdateGraphic();
    bool _isOn = true;
};

}  // namespace engine
