/*
 * Ages, extends and bounds a ribbon of timed points, one Tick at a time. A Tick on an active
 * object drops expired points from the front, may append the current position at the back, and
 * then rebuilds the bounds from what is left. Points carry the game time of their Tick, so while
 * time runs forward the oldest stay first and expiry can stop at the first young one.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Never destroyed: objects still alive when the process exits unregister after static destructors ran.
std::vector<TrailRenderer*>& TrailRegistry() {
    static auto* all = new std::vector<TrailRenderer*>();
    return *all;
}
constexpr std::size_t kMaxPoints = 256;
}  // namespace

TrailRenderer::TrailRenderer() {
    TrailRegistry().push_back(this);
    // Tick makes room before it adds a point at this count, so the vector does not outgrow the
    // reserve.
    _points.reserve(kMaxPoints);
}

TrailRenderer::~TrailRenderer() {
    auto& r = TrailRegistry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<TrailRenderer*>& TrailRenderer::all() { return TrailRegistry(); }

void TrailRenderer::Describe(Schema<TrailRenderer>& s) {
    s.Base<Renderer>();
    s.Field("time", &TrailRenderer::time);
    s.Field("startWidth", &TrailRenderer::startWidth);
    s.Field("endWidth", &TrailRenderer::endWidth);
    s.Field("startColor", &TrailRenderer::startColor);
    s.Field("endColor", &TrailRenderer::endColor);
    s.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    s.Field("emitting", &TrailRenderer::emitting);
    s.Field("alignToGround", &TrailRenderer::alignToGround);
    s.Method("Clear", &TrailRenderer::Clear);
}
REGISTER_COMPONENT(TrailRenderer);

void TrailRenderer::Tick() {
    const GameObject* go = gameObject();
    _active = go && go->activeInHierarchy() && !go->isPrototype();
    if (!_active) {
        _points.clear();
        _bounds = {};
        return;
    }
    const double now = Time::time;
    std::size_t expired = 0;
    while (expired < _points.size() && now - _points[expired].time > double(time)) ++expired;
    if (expired) _points.erase(_points.begin(), _points.begin() + static_cast<std::ptrdiff_t>(expired));
    const vec3 here = transform()->position();
    if (emitting) {
        // The floor keeps an object at rest from adding a point each tick when minVertexDistance
        // is zero or negative.
        const float minDist = std::max(0.001f, minVertexDistance);
        if (_points.empty() || math::Distance(_points.back().position, here) >= minDist) {
            if (_points.size() >= kMaxPoints) _points.erase(_points.begin());
            _points.push_back({here, now});
        }
    }
    _bounds = {};
    // Half the wider end pads each point on all axes: widths 0.3 and 0 give 0.15 each way.
    const float w = std::max(startWidth, endWidth) * 0.5f;
    for (const auto& p : _points) {
        _bounds.Encapsulate(p.position - vec3(w));
        _bounds.Encapsulate(p.position + vec3(w));
    }
    if (hasHead()) {
        _bounds.Encapsulate(here - vec3(w));
        _bounds.Encapsulate(here + vec3(w));
    }
}

}  // namespace engine
