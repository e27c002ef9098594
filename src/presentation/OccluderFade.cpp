#include "presentation/OccluderFade.h"

#include <algorithm>

#include "character/CharacterMaster.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void OccluderFade::Describe(Schema<OccluderFade>& s) {
    s.Field("_fadedAlpha", &OccluderFade::_fadedAlpha);
    s.Field("_fadeSeconds", &OccluderFade::_fadeSeconds);
    s.Field("_margin", &OccluderFade::_margin);
    s.Field("_riderHeight", &OccluderFade::_riderHeight);
}
REGISTER_BEHAVIOUR(OccluderFade);

namespace {

// Whether the segment a → b passes through the box (slab test).
bool SegmentHitsBox(vec3 a, vec3 b, vec3 lo, vec3 hi) {
    float t0 = 0.0f, t1 = 1.0f;
    const vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-6f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float near = (lo[i] - a[i]) / d[i], far = (hi[i] - a[i]) / d[i];
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) return false;
    }
    return true;
}

bool Holds(const Bounds& b, vec3 p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

}  // namespace

std::size_t OccluderFade::FadedCount() const {
    return static_cast<std::size_t>(std::count_if(_faded.begin(), _faded.end(), [](const Faded& f) { return f.amount > 0.0f; }));
}

void OccluderFade::Apply(Faded& f) const {
    Renderer* r = f.renderer.Get();
    if (!r || !r->material()) return;
    Color c = r->material()->color;
    c.a = f.alpha + (std::min(_fadedAlpha, f.alpha) - f.alpha) * f.amount;
    r->material()->SetColor(c);
}

void OccluderFade::LateUpdate() {
    const Game* game = Game::instance.Get();
    const CharacterMaster* rider = game ? game->_player.Get() : nullptr;
    const Camera* camera = GetComponent<Camera>();
    for (Faded& f : _faded) f.inTheWay = false;
    if (rider && camera) {
        const vec3 eye = transform()->position();
        const vec3 feet = rider->transform()->position();
        const vec3 target = feet + vec3(0.0f, _riderHeight, 0.0f);
        const Transform* riderRoot = rider->transform();
        // Only what some camera saw at the last visibility pass can stand in the way.
        for (Renderer* r : Renderer::seen()) {
            // Cheapest tests first; what kind of renderer it is is asked only of one in the way.
            if (!r->isVisible() || !r->isDrawn() || !camera->IsLayerVisible(r->gameObject()->layer) || r->worldSpaceBounds()) continue;
            if (r->transform()->IsChildOf(riderRoot)) continue;
            const Bounds& b = r->bounds();
            if (!b.valid() || !SegmentHitsBox(eye, target, b.min - vec3(_margin), b.max + vec3(_margin))) continue;
            // What holds the rider's feet is what the rider rides on (a banked piece of slope), and
            // what holds the camera surrounds the whole view (a sky dome): neither stands between.
            if (Holds(b, feet) || Holds(b, eye)) continue;
            if (!dynamic_cast<MeshRenderer*>(r)) continue;
            auto it = std::find_if(_faded.begin(), _faded.end(), [&](const Faded& f) { return f.renderer.Get() == r; });
            if (it == _faded.end()) {
                if (!r->material()) continue;
                _faded.push_back({Ref<Renderer>(r), r->material()->color.a, 0.0f, true});
            } else {
                it->inTheWay = true;
            }
        }
    }
    const float step = _fadeSeconds > 0.0f ? Time::deltaTime / _fadeSeconds : 1.0f;
    for (Faded& f : _faded) {
        f.amount = std::clamp(f.amount + (f.inTheWay ? step : -step), 0.0f, 1.0f);
        Apply(f);
    }
    // Gone, or back to its own look: no longer followed, and its copy of the material goes back.
    for (Faded& f : _faded)
        if (Renderer* r = f.renderer.Get(); r && !f.inTheWay && f.amount <= 0.0f) r->ReleaseMaterialIfUnchanged();
    _faded.erase(std::remove_if(_faded.begin(), _faded.end(), [](const Faded& f) { return !f.renderer || (!f.inTheWay && f.amount <= 0.0f); }),
                 _faded.end());
}

void OccluderFade::OnDisable() {
    for (Faded& f : _faded) {
        f.amount = 0.0f;
        Apply(f);
        if (Renderer* r = f.renderer.Get()) r->ReleaseMaterialIfUnchanged();
    }
    _faded.clear();
}

}  // namespace game
