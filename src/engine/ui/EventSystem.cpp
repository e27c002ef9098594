#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/WithRoom.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/UISystem.h"

namespace engine {

EventSystem& EventSystem::Get() {
    static EventSystem system;
    return system;
}

void EventSystem::Reset() {
    _pressTarget.Reset();
    _pressing = false;
}

namespace {
// Kept between presses: a drag asks every frame. Made with the program, not at the first press.
std::vector<Graphic*> gHitTestGraphics = WithRoom<Graphic*>(512);  // more graphics than a screen of this game shows at once

void Collect(Transform* t, std::vector<Graphic*>& out) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    for (const auto& c : go->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
    for (Transform* child : t->children()) Collect(child, out);
}
}  // namespace

void EventSystem::GraphicsInDrawOrder(std::vector<Graphic*>& out) {
    out.clear();
    for (Canvas* c : Canvas::ActiveCanvasesInDrawOrder()) Collect(c->transform(), out);
}

std::vector<Graphic*> EventSystem::GraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    GraphicsInDrawOrder(out);
    return out;
}

Graphic* EventSystem::RaycastTop(vec2 p) {
    // Nothing the test below calls asks again.
    std::vector<Graphic*>& graphics = gHitTestGraphics;
    GraphicsInDrawOrder(graphics);
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->Raycast(p)) return *it;
    return nullptr;
}

PointerHandler* EventSystem::AsHandler(Component* c) {
    if (!c) return nullptr;
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && !b->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<PointerHandler*>(c);
}

Component* EventSystem::HandlerFor(const Graphic* hit) {
    if (!hit) return nullptr;
    for (Transform* t = hit->transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (AsHandler(c.get())) return c.get();
    return nullptr;
}

void EventSystem::KeepRoom() {
    // Controls call a few bindings each, a couple deep (a countdown's step calling a label's).
    KeepRoomForBindingCalls(4, 8, 48);
}

void EventSystem::BeginFrame() {
    const InputState& s = Input::state();
    if (!s.pressed && !s.released && !_pressing) return;
    Process(s);
}

void EventSystem::Process(const InputState& s) {
    // Layout first: the screen may have changed size, content may have set rectangles.
    UISystem::Get().Layout();
    const vec2 pos = s.position;
    if (s.pressed) {
        // A new press ends any press whose release was never seen.
        if (PointerHandler* old = AsHandler(_pressTarget.Get()); old && _pressing) old->OnPointerUp({pos, _pressPosition, vec2(0.0f)});
        _pressTarget.Reset();
        _pressing = true;
        _pressPosition = _lastPosition = pos;
        if (Component* target = HandlerFor(RaycastTop(pos))) {
            _pressTarget = Ref<Component>(target);
            AsHandler(target)->OnPointerDown({pos, pos, vec2(0.0f)});
        }
    }
    if (_pressing && pos != _lastPosition) {
        // Movement goes out before the release, so a control's release handling sees the final
        // value and what its subclass does on release is not overwritten by a late drag.
        if (PointerHandler* h = AsHandler(_pressTarget.Get())) h->OnDrag({pos, _pressPosition, pos - _lastPosition});
        _lastPosition = pos;
    }
    if (s.released && _pressing) {
        _pressing = false;
        Component* target = _pressTarget.Get();
        _pressTarget.Reset();
        if (PointerHandler* h = AsHandler(target)) {
            const PointerEventData e{pos, _pressPosition, vec2(0.0f)};
            h->OnPointerUp(e);
            // The up handler may have destroyed or disabled it; a click needs it still there.
            if (AsHandler(target) == h && HandlerFor(RaycastTop(pos)) == target) h->OnPointerClick(e);
        }
    }
}

}  // namespace engine
