#pragma once
// A button: click listeners added in code (onClick) and click bindings from scene data
// ("onClick": a list of bindings, see EventBinding.h). Bindings run first, then listeners.
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    static void Describe(Schema<Button>& s);

    Event<> onClick;
    std::vector<EventBinding> clickBindings;

    // What a click does (also for code that presses the button); nothing unless interactable.
    void Click();
    void OnPointerClick(const PointerEventData& e) override;
    void Awake() override;
};

}  // namespace engine
