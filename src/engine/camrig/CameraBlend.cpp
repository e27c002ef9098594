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
    o.rotation = math::Slerp(a.rotation, math::Dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation, t);
    o.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    if (a.hasLookAt && b.hasLookAt) {
        o.hasLookAt = true;
        o.lookAtPoint = a.lookAtPoint + (b.lookAtPoint - a.lookAtPoint) * t;
        // Swing round the subject instead of cutting through it: blend each camera's offset from
        // its target as heading (the short way round), horizontal distance and height.
        const vec3 oa = a.position - a.lookAtPoint;
        const vec3 ob = b.position - b.lookAtPoint;
        const float ra = std::sqrt(oa.x * oa.x + oa.z * oa.z);
        const float rb = std::sqrt(ob.x * ob.x + ob.z * ob.z);
        if (ra > 1e-4f && rb > 1e-4f) {
            const float ya = std::atan2(oa.x, oa.z);
            float turn = std::atan2(ob.x, ob.z) - ya;
            turn = std::remainder(turn, 6.28318530718f);
            const float yaw = ya + turn * t;
            const float r = ra + (rb - ra) * t;
            o.position = o.lookAtPoint + vec3(std::sin(yaw) * r, oa.y + (ob.y - oa.y) * t, std::cos(yaw) * r);
        }
        const vec3 dir = o.lookAtPoint - o.position;
        // Straight up or down there is no heading to keep; the slerped rotation stands.
        if (math::Length(dir) > 1e-5f && std::fabs(math::Normalize(dir).y) < 0.999f)
            o.rotation = math::LookRotation(math::Normalize(dir), vec3(0, 1, 0));
    }
    return o;
}

}  // namespace engine
