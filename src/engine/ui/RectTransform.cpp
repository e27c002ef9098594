/*
 * Places rectangles relative to their parents: anchors, pivot, anchored position and size delta
 * are the source, and the Transform's local position is derived from them. Sizes are computed on
 * request by walking up the parents, so a change needs only positions to be written again. Setters
 * do that at once; new rectangles also wait in a pending list for LayoutPending or LayoutAll. In
 * the other direction, OnPlacementChanged turns a position set through the Transform back into an
 * anchored position, with _applying and _lastLocal telling the two directions apart. Hit tests map
 * screen points back into the local rectangle.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/GlmInterop.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {
std::vector<RectTransform*>& Registry() {
    static std::vector<RectTransform*> all;
    return all;
}
std::vector<RectTransform*>& Pending() {
    static std::vector<RectTransform*> pending;
    return pending;
}
}  // namespace

void RectTransform::Describe(Schema<RectTransform>& s) {
    s.Field("anchorMin", &RectTransform::_anchorMin);
    s.Field("anchorMax", &RectTransform::_anchorMax);
    s.Field("pivot", &RectTransform::_pivot);
    s.Field("anchoredPosition", &RectTransform::_anchoredPosition);
    s.Field("sizeDelta", &RectTransform::_sizeDelta);
}
REGISTER_COMPONENT(RectTransform);

RectTransform::RectTransform() {
    // The index must match this rectangle's slot in the registry, as the destructor uses it to
    // find the slot without a search.
    _registryIndex = Registry().size();
    Registry().push_back(this);
    Pending().push_back(this);
}

RectTransform::~RectTransform() {
    auto& all = Registry();
    // Swap-remove keeps destruction O(1) for large UI trees.
    all[_registryIndex] = all.back();
    // The rectangle moved into the gap must learn its new slot, or its own destructor would remove
    // another one.
    all[_registryIndex]->_registryIndex = _registryIndex;
    all.pop_back();
    if (_pending) {
        auto& pending = Pending();
        pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    }
}

const std::vector<RectTransform*>& RectTransform::All() { return Registry(); }

void RectTransform::LayoutAll() {
    // Registry order need not put parents first: a position depends on the parent's size and
    // pivot, never on the parent's position.
    for (RectTransform* r : Registry()) r->ApplySelf();
    for (RectTransform* r : Pending()) r->_pending = false;
    Pending().clear();
}

void RectTransform::LayoutPending() {
    auto& pending = Pending();
    // Laying out may not create rectangles, but take the list first all the same.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        pending[i]->_pending = false;
        pending[i]->ApplyLayout();
    }
    pending.clear();
}

vec2 RectTransform::size() const {
    vec2 parentSize(0.0f);
    if (const auto* p = dynamic_cast<const RectTransform*>(parent())) parentSize = p->size();
    // With anchors at 0 and 1 in a parent 200 wide, a size delta of -20 gives 180. With equal
    // anchors the delta is the size itself. A parent that is not a RectTransform counts as size
    // zero.
    return parentSize * (_anchorMax - _anchorMin) + _sizeDelta;
}

Rect RectTransform::rect() const {
    const vec2 s = size();
    // The pivot is the local origin: a width of 100 with pivot 0.5 runs from -50 to 50.
    return {-_pivot.x * s.x, -_pivot.y * s.y, s.x, s.y};
}

vec2 RectTransform::AnchorReference() const {
    const auto* p = dynamic_cast<const RectTransform*>(parent());
    if (!p) return vec2(0.0f);
    const Rect pr = p->rect();
    const vec2 parentSize(pr.width, pr.height);
    // The point between the anchors that the pivot is measured from, in the parent's local space.
    // A parent 200 wide with pivot 0.5 starts at -100; anchors 0.25 and 0.75 with an own pivot of
    // 0.5 give -100 + 200 * 0.5 = 0.
    return vec2(pr.x, pr.y) + parentSize * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

void RectTransform::ApplySelf() {
    const vec2 ref = AnchorReference();
    const vec3 desired(ref + _anchoredPosition, localPosition().z);
    if (desired == localPosition()) {
        _lastLocal = desired;
        return;
    }
    _lastLocal = desired;
    // While this is set OnPlacementChanged returns at once, so a position derived from the anchors
    // is not converted back into them.
    _applying = true;
    SetLocalPosition(desired);
    _applying = false;
}

void RectTransform::LayoutSubtreeNow() {
    if (_pending) {
        _pending = false;
        auto& pending = Pending();
        pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    }
    ApplyLayout();
}

void RectTransform::ApplyLayout() {
    ApplySelf();
    // A child with a plain Transform ends the descent: rectangles below it have no parent
    // rectangle to follow.
    for (Transform* child : children())
        if (auto* r = dynamic_cast<RectTransform*>(child)) r->ApplyLayout();
}

void RectTransform::OnPlacementChanged() {
    if (_applying) return;
    const vec3 local = localPosition();
    if (local == _lastLocal) return;  // a parent moved, or scale/rotation changed
    // The position was set through the Transform: the anchored position follows it.
    _lastLocal = local;
    // The inverse of ApplySelf: with the reference at -50, a local x of 30 becomes an anchored x
    // of 80.
    _anchoredPosition = vec2(local) - AnchorReference();
}

void RectTransform::SetAnchorMin(vec2 v) {
    _anchorMin = v;
    ApplyLayout();
}
void RectTransform::SetAnchorMax(vec2 v) {
    _anchorMax = v;
    ApplyLayout();
}
void RectTransform::SetAnchors(vec2 min, vec2 max) {
    _anchorMin = min;
    _anchorMax = max;
    ApplyLayout();
}
void RectTransform::SetPivot(vec2 v) {
    _pivot = v;
    ApplyLayout();
}
void RectTransform::SetAnchoredPosition(vec2 v) {
    _anchoredPosition = v;
    // Children need no layout here, since moving this rectangle changes neither its size nor its
    // pivot.
    ApplySelf();
}
void RectTransform::SetSizeDelta(vec2 v) {
    _sizeDelta = v;
    ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float value) {
    vec2 parentSize(0.0f);
    if (const auto* p = dynamic_cast<const RectTransform*>(parent())) parentSize = p->size();
    const int a = axis == 0 ? 0 : 1;
    // Solves size() for the delta: for 150 in a parent 200 wide with anchors 0 and 1 it stores
    // -50. The result holds for the parent's present size; with stretched anchors a later change
    // of the parent changes it again.
    _sizeDelta[a] = value - parentSize[a] * (_anchorMax[a] - _anchorMin[a]);
    ApplyLayout();
}

void RectTransform::GetWorldCorners(vec3 out[4]) const {
    const Rect r = rect();
    const mat4& m = localToWorldMatrix();
    const vec2 local[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (int i = 0; i < 4; ++i) out[i] = vec3(m * vec4(local[i], 0.0f, 1.0f));
}

// The upright bounds of the four corners, so a rotated rectangle yields a larger one than itself.
Rect RectTransform::worldRect() const {
    vec3 k[4];
    GetWorldCorners(k);
    vec2 lo(k[0]), hi(k[0]);
    for (const vec3& c : k) {
        lo = math::Min(lo, vec2(c));
        hi = math::Max(hi, vec2(c));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ScreenPointToLocal(vec2 screenPoint, vec2& local) const {
    const mat4& m = localToWorldMatrix();
    // The rectangle lies in its local z = 0 plane; solve the 2D part of the mapping.
    const glm::mat2 linear{ToGlm(vec2(m[0])), ToGlm(vec2(m[1]))};
    const float det = glm::determinant(linear);
    if (std::fabs(det) < 1e-9f) return false;  // shrunk to nothing: hits nothing
    // The translation comes off before the inverse is applied: at scale 2 and offset 100, screen x
    // 120 is local x 10. On failure local is left unwritten.
    local = FromGlm(glm::inverse(linear) * ToGlm(screenPoint - vec2(m[3])));
    return true;
}

bool RectTransform::ContainsScreenPoint(vec2 screenPoint) const {
    vec2 local;
    if (!ScreenPointToLocal(screenPoint, local)) return false;
    const Rect r = rect();
    // All four edges count as inside.
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

void RectTransform::CopyPlacementFrom(const Transform& other) {
    if (const auto* o = dynamic_cast<const RectTransform*>(&other)) {
        // A template loaded this frame may not have had its layout pass: give it one, so the
        // copy's local position matches the copied layout.
        if (o->_pending) const_cast<RectTransform*>(o)->LayoutSubtreeNow();
        _anchorMin = o->_anchorMin;
        _anchorMax = o->_anchorMax;
        _pivot = o->_pivot;
        _anchoredPosition = o->_anchoredPosition;
        _sizeDelta = o->_sizeDelta;
        // The copied local position matches the copied layout: nothing to derive from it.
        _lastLocal = o->localPosition();
    }
    // Runs for a plain Transform as well, which has no layout fields to copy.
    Transform::CopyPlacementFrom(other);
}

}  // namespace engine
