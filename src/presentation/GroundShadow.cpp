/*
 * Start records the shadow's full opacity and size, and LateUpdate derives each frame's look from
 * those records, so the fading never builds on an already faded value.
 */
#include "presentation/GroundShadow.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

namespace game {

using namespace engine;

void GroundShadow::Describe(Schema<GroundShadow>& s) {
    s.Field("_maxHeight", &GroundShadow::_maxHeight);
    s.Field("_lift", &GroundShadow::_lift);
}
REGISTER_BEHAVIOUR(GroundShadow);

void GroundShadow::Start() {
    if (Renderer* r = GetComponent<Renderer>())
        if (r->material()) _alpha = r->material()->color.a;
    _scale = transform()->localScale();
}

void GroundShadow::LateUpdate() {
    Renderer* r = GetComponent<Renderer>();
    const Transform* parent = transform()->parent();
    if (!r || !parent) return;
    // The ray starts 0.5 above the parent so that ground level with the parent's origin is still
    // met; the ray's length and the height below allow for that 0.5.
    const vec3 from = parent->position() + vec3(0.0f, 0.5f, 0.0f);
    RaycastHit hit;
    if (!Physics::Raycast(from, vec3(0.0f, -1.0f, 0.0f), hit, _maxHeight + 0.5f, LayerMask::GetMask({"Ground"}))) {
        // Only the renderer goes off, so this method keeps running and can show the shadow again.
        r->SetEnabled(false);
        return;
    }
    r->SetEnabled(true);
    const float height = std::max(0.0f, hit.distance - 0.5f);
    // With _maxHeight 12 and a body 6 up, k is 0.5: the scale becomes 0.725 of full and the
    // opacity half.
    const float k = 1.0f - std::clamp(height / std::max(_maxHeight, 0.1f), 0.0f, 1.0f);
    transform()->SetPosition(hit.point + vec3(0.0f, _lift, 0.0f));
    transform()->SetLocalScale(_scale * (0.45f + 0.55f * k));
    if (Material* m = r->material()) {
        Color c = m->color;
        c.a = _alpha * k;
        m->SetColor(c);
    }
}

}  // namespace game
