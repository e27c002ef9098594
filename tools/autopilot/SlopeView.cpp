#include "autopilot/SlopeView.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "character/CharacterMaster.h"
#include "character/Interactable.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace autopilot {

using namespace engine;

namespace {

constexpr float kNoGround = 1e9f;
// Past this the rider has left the track, and the survey stops looking for ground.
constexpr float kWidestHalfTrack = 16.0f;
constexpr float kPlainHalfTrack = 6.5f;

bool TypeNameHas(const Component* c, std::string_view word) {
    const TypeInfo* t = c->typeInfo();
    return t && t->name.find(word) != std::string::npos;
}

// What touching the object does, as its behaviours tell; false when touching it does nothing the
// bot cares about (spawn and tutorial triggers, the goal, interactables already used up).
bool ClassifyInteractable(const GameObject& go, ThingKind& kind) {
    bool found = false;
    for (const auto& c : go.components()) {
        const auto* i = dynamic_cast<const game::Interactable*>(c.get());
        if (!i) continue;
        if (i->isInteracted()) return false;
        if (i->isCollectable()) {
            kind = ThingKind::Coin;
            return true;
        }
        if (TypeNameHas(i, "Ramp")) {
            kind = ThingKind::Ramp;
            found = true;
        } else if (TypeNameHas(i, "Hazard")) {
            kind = ThingKind::Hazard;
            return true;
        }
    }
    return found;
}

// Distance from `from` straight down to the ground, or kNoGround.
float GroundBelow(vec3 from, float maxDistance, int groundMask) {
    RaycastHit hit;
    if (!Physics::Raycast(from, vec3(0, -1, 0), hit, maxDistance, groundMask)) return kNoGround;
    return hit.distance;
}

}  // namespace

void SlopeView::Reset() {
    _rider.Reset();
    _body.Reset();
    _standHeight = -1.0f;
    _tracked.clear();
    _snap = SlopeSnapshot();
    _lastMeasured = -1e9;
    _nextRiderSearch = _nextTrackSurvey = 0;
}

const SlopeSnapshot& SlopeView::Look() {
    _snap.things.clear();
    // Layers come with the content, which a new run may change.
    _groundMask = LayerMask::GetMask({"Ground"});
    _barrierMask = LayerMask::GetMask({"Barrier"});
    _thingMask = LayerMask::GetMask({"Interactable", "Obstacles"});
    _obstacleLayer = LayerMask::NameToLayer("Obstacles");
    _snap.lookahead = lookahead;
    _snap.hasRider = FindRider();
    if (!_snap.hasRider) return _snap;
    ReadRider();
    if (Time::frameCount >= _nextTrackSurvey) {
        _nextTrackSurvey = Time::frameCount + 20;
        SurveyTrack();
    }
    ReadThings();
    return _snap;
}

bool SlopeView::FindRider() {
    if (_rider && _rider->activeInHierarchy()) return true;
    if (_rider) return false;  // a rider switched off (death, cutscene) is still the rider
    if (Time::frameCount < _nextRiderSearch) return false;
    _nextRiderSearch = Time::frameCount + 30;
    auto* master = FindObjectOfType<game::CharacterMaster>();
    if (!master) return false;
    _rider = master->gameObject();
    _body = master->GetComponent<Rigidbody>();
    _standHeight = -1.0f;
    _nextTrackSurvey = 0;
    return true;
}

void SlopeView::ReadRider() {
    _snap.rider = _rider->transform()->position();
    _snap.velocity = _body ? _body->velocity() : vec3(0.0f);
    _snap.gravity = std::max(0.0f, -Physics::gravity().y);
    // From a little above the rider's origin, so a rider sunk into the snow still finds it.
    const float toGround = GroundBelow(_snap.rider + vec3(0, 0.5f, 0), 80.0f, _groundMask) - 0.5f;
    if (toGround > kNoGround / 2) {
        _snap.height = 0.0f;
        _snap.grounded = false;
        return;
    }
    // Standing still vertically close above the ground: on it. The height it stands at there is
    // learnt, so a body whose origin sits above its feet is measured from where it stands.
    _snap.grounded = std::fabs(_snap.velocity.y) < 0.3f && toGround < 1.0f;
    if (_snap.grounded) _standHeight = _standHeight < 0.0f ? toGround : _standHeight + 0.1f * (toGround - _standHeight);
    const float stand = _standHeight < 0.0f ? std::min(toGround, 0.5f) : _standHeight;
    _snap.height = std::max(0.0f, toGround - stand);
}

void SlopeView::SurveyTrack() {
    const vec3 p = _snap.rider;
    const vec3 chest = p + vec3(0, 0.8f, 0);
    float left = p.x - kWidestHalfTrack, right = p.x + kWidestHalfTrack;
    bool edged = false;
    RaycastHit hit;
    if (Physics::Raycast(chest, vec3(-1, 0, 0), hit, kWidestHalfTrack, _barrierMask)) left = hit.point.x, edged = true;
    if (Physics::Raycast(chest, vec3(1, 0, 0), hit, kWidestHalfTrack, _barrierMask)) right = hit.point.x, edged = true;
    // The ground's own edges, where the track has no barrier.
    const float probeHeight = std::max(1.0f, _snap.height + 1.0f);
    auto groundAt = [&](float x) { return GroundBelow(vec3(x, p.y + probeHeight, p.z), probeHeight + 3.0f, _groundMask) < kNoGround / 2; };
    if (groundAt(p.x)) {
        float x = p.x;
        while (x - 0.5f > left && groundAt(x - 0.5f)) x -= 0.5f;
        edged = edged || x - 0.5f > left;
        left = std::max(left, x);
        x = p.x;
        while (x + 0.5f < right && groundAt(x + 0.5f)) x += 0.5f;
        edged = edged || x + 0.5f < right;
        right = std::min(right, x);
    }
    // Nothing marks the edges: keep to the width every shipped slope has.
    if (!edged) left = -kPlainHalfTrack, right = kPlainHalfTrack;
    if (right - left >= 1.0f) {
        _snap.trackLeft = left;
        _snap.trackRight = right;
    }
}

void SlopeView::ReadThings() {
    const vec3 p = _snap.rider;
    const float halfLength = 0.5f * lookahead + 2.0f;
    const float halfWidth = 0.5f * (_snap.trackRight - _snap.trackLeft) + 2.0f;
    const vec3 centre(0.5f * (_snap.trackLeft + _snap.trackRight), p.y, p.z + halfLength - 3.0f);
    _trackedNext.clear();
    _speedSamples.clear();
    _thingTracks.clear();
    Physics::OverlapSphere(centre, std::sqrt(halfLength * halfLength + halfWidth * halfWidth), _overlaps, _thingMask);
    for (Collider* c : _overlaps) {
        const GameObject& go = *c->gameObject();
        Thing thing;
        if (go.layer == _obstacleLayer) thing.kind = ThingKind::Hazard;
        else if (!ClassifyInteractable(go, thing.kind)) continue;
        const ColliderBounds b = c->bounds();
        thing.xMin = b.min().x;
        thing.xMax = b.max().x;
        thing.zNear = b.min().z - p.z;
        thing.zFar = b.max().z - p.z;
        thing.top = b.max().y;
        if (thing.zFar < -2.0f || thing.zNear > lookahead) continue;
        // Speeds over spans of time, not frames: physics moves bodies in fixed steps that frames do
        // not line up with, so a single frame's motion jumps between none and two steps.
        const float x = b.center.x, z = b.center.z - p.z;
        const double now = Time::time;
        Tracked seen{Ref<Collider>(c), x, z, thing.top, now};
        seen.seenMin = thing.xMin;
        seen.seenMax = thing.xMax;
        seen.appearedInView = thing.zNear < lookahead - 10.0f && !_tracked.empty();
        for (const Tracked& t : _tracked)
            if (t.collider.Get() == c) {
                seen = t;
                seen.seenMin = std::min(t.seenMin, thing.xMin);
                seen.seenMax = std::max(t.seenMax, thing.xMax);
                if (now - t.refTime >= 0.25) {
                    const float span = static_cast<float>(now - t.refTime);
                    seen.vx = (x - t.refX) / span;
                    seen.closing = (t.refZ - z) / span;
                    seen.rise = (thing.top - t.refTop) / span;
                    seen.moving = true;
                    seen.refX = x, seen.refZ = z, seen.refTop = thing.top, seen.refTime = now;
                    _speedSamples.push_back(seen.closing);
                }
                break;
            }
        _trackedNext.push_back(seen);
        thing.sweepMin = thing.xMin;
        thing.sweepMax = thing.xMax;
        _snap.things.push_back(thing);
        _thingTracks.push_back(seen.moving || seen.appearedInView ? _trackedNext.size() : 0);
    }
    std::swap(_tracked, _trackedNext);

    if (!_speedSamples.empty()) {
        std::nth_element(_speedSamples.begin(), _speedSamples.begin() + _speedSamples.size() / 2, _speedSamples.end());
        const float sample = _speedSamples[_speedSamples.size() / 2];
        if (sample > 0.0f && sample < 200.0f) {
            _snap.closingSpeed = sample;
            _lastMeasured = Time::time;
        }
    }
    _snap.speedMeasured = Time::time - _lastMeasured < 1.0;
    _snap.closingSpeed = std::max(_snap.closingSpeed, 1.0f);
    for (std::size_t i = 0; i < _snap.things.size(); ++i) {
        Thing& thing = _snap.things[i];
        thing.closing = _snap.closingSpeed;
        if (_thingTracks[i] == 0) continue;
        const Tracked& t = _tracked[_thingTracks[i] - 1];
        if (!t.moving) {
            thing.sweepMin = _snap.trackLeft;
            thing.sweepMax = _snap.trackRight;
            thing.sweeps = true;
            continue;
        }
        // Still things measure a little off the slope's speed; only real motion of their own counts.
        if (std::fabs(t.vx) > 0.3f) {
            thing.vx = t.vx;
            thing.sweepMin = t.seenMin;
            thing.sweepMax = t.seenMax;
            thing.sweeps = true;
        }
        if (t.rise > 0.3f) thing.rise = t.rise;
        if (t.closing > _snap.closingSpeed + 2.0f) thing.closing = t.closing;
    }
    std::sort(_snap.things.begin(), _snap.things.end(), [](const Thing& a, const Thing& b) { return a.zNear < b.zNear; });
}

}  // namespace autopilot
