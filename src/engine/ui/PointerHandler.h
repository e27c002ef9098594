#pragma once
// What the pointer router sends to the component under the pointer. A component that wants
// pointer events derives from PointerHandler as well as Behaviour; the router sends a press to the
// nearest handler at or above the top-most raycast target, then drags and the release to that same
// handler, and a click when the release happens over it again.
#include "engine/core/Math.h"

namespace engine {

struct PointerEventData {
    vec2 position{0.0f};       // screen pixels, origin bottom-left
    vec2 pressPosition{0.0f};  // where the press began
    vec2 delta{0.0f};          // movement since the last event
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
};

}  // namespace engine
