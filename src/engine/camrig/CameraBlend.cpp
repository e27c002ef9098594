#include "engine/camrig/CameraBlend.h"

#include "engine/core/Reflection.h"

DESCRIBE_ENUM(engine::CameraBlendStyle, {"Cut", 0}, {"EaseInOut", 1}, {"Linear", 2});

namespace engine {

void CameraBlendDefinition::Describe(Schema<CameraBlendDefinition>& s) {
    s.Field("style", &CameraBlendDefinition::style);
    s.Field("time", &CameraBlendDefinition::time);
}

float CameraBlendDefinition::Weight(float elapsed) const {
    if (IsCut()) return 1.0f;
    const float t = math::Clamp01(elapsed / time);
    if (style == CameraBlendStyle::Linear) return t;
    return t * t * (3.0f - 2.0f * t);
}

void LensSettings::Describe(Schema<LensSettings>& s) { s.Field("fieldOfView", &LensSettings::fieldOfView); }

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
    CameraState o;
    o.position = a.position + (b.position - a.position) * t;
    o.rotation = glm::slerp(a.rotation, glm::dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation, t);
    o.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    return o;
}

}  // namespace engine
