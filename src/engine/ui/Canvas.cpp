#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/WithRoom.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {
std::vector<Canvas*>& Enabled() {
    // Room for more canvases than a level shows at once, so that showing one never grows it.
    static std::vector<Canvas*> list = WithRoom<Canvas*>(32);
    return list;
}
}  // namespace

void Canvas::Describe(Schema<Canvas>& s) {
    s.Field("referenceResolution", &Canvas::referenceResolution);
    s.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    s.Field("sortingOrder", &Canvas::sortingOrder);
}
REGISTER_COMPONENT(Canvas);

Canvas::Canvas() { ReceiveFrameCalls(false, false, false); }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() {
    // A canvas made in code on a plain object gets its rectangle here.
    if (!rectTransform()) gameObject()->ReplaceTransform<RectTransform>();
    FitToScreen();
}

void Canvas::OnEnable() { Enabled().push_back(this); }

void Canvas::OnDisable() {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float Canvas::ScaleFor(vec2 screen, vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    return std::exp2(logW + (logH - logW) * m);
}

void Canvas::FitToScreen() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    const vec2 screen{float(Screen::width()), float(Screen::height())};
    _scaleFactor = ScaleFor(screen, referenceResolution, matchWidthOrHeight);
    const vec2 sizeInUnits = screen / _scaleFactor;
    if (rt->anchorMin() != vec2(0.0f) || rt->anchorMax() != vec2(0.0f)) rt->SetAnchors(vec2(0.0f), vec2(0.0f));
    if (rt->localScale() != vec3(_scaleFactor, _scaleFactor, 1.0f)) rt->SetLocalScale(vec3(_scaleFactor, _scaleFactor, 1.0f));
    if (rt->sizeDelta() != sizeInUnits) rt->SetSizeDelta(sizeInUnits);
    const vec3 centre(screen * rt->pivot(), 0.0f);
    if (rt->position() != centre) rt->SetPosition(centre);
}

const std::vector<Canvas*>& Canvas::AllEnabled() { return Enabled(); }

namespace {
// Made with the program, so that the first frame asking has the room already.
std::vector<Canvas*> gInDrawOrder = WithRoom<Canvas*>(32);
}  // namespace

const std::vector<Canvas*>& Canvas::ActiveCanvasesInDrawOrder() {
    std::vector<Canvas*>& out = gInDrawOrder;
    out.clear();
    for (Canvas* c : Enabled())
        if (c->isRootCanvas() && c->gameObject()->activeInHierarchy() && c->rectTransform()) out.push_back(c);
    // A stable insertion sort: a handful of canvases, and std::stable_sort would allocate each call.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
    return out;
}

}  // namespace engine
