#pragma once
// Pointer routing. At the start of every frame (before any behaviour runs) the primary pointer's
// state is routed to the UI: a press goes to the nearest pointer handler at or above the top-most
// raycast target under the pointer (reverse draw order), movement while held is a drag for that
// handler, the release goes to it too, then a click if the release is over it again.
//
// Routing only reads Input: game code still sees the raw pointer (a press on a button is also
// "pressed this frame" for Input::GetMouseButtonDown).
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/platform/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class EventSystem : public System {
public:
    static EventSystem& Get();

    void BeginFrame() override;
    void KeepRoom() override;
    // Routes one frame's pointer state (BeginFrame passes Input's).
    void Process(const InputState& state);
    void Reset();

    // Graphics of the enabled canvases in draw order (active, enabled).
    static std::vector<Graphic*> GraphicsInDrawOrder();
    static void GraphicsInDrawOrder(std::vector<Graphic*>& out);
    // The top-most raycast target at a screen point, or null.
    static Graphic* RaycastTop(vec2 screenPoint);
    // The handler a press on that graphic goes to (the graphic's object or a parent), or null.
    static Component* HandlerFor(const Graphic* hit);
    // Whether a raycast target of the UI lies under the point.
    static bool IsPointerOverUI(vec2 screenPoint) { return RaycastTop(screenPoint) != nullptr; }

    // The handler holding the current press, if any.
    Component* pressTarget() const { return _pressTarget.Get(); }

private:
    static PointerHandler* AsHandler(Component* c);
    Ref<Component> _pressTarget;
    bool _pressing = false;
    vec2 _pressPosition{0.0f};
    vec2 _lastPosition{0.0f};
};

}  // namespace engine
