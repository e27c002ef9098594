#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/physics/ColliderGeometry.h"

namespace engine {

using namespace physics_detail;

void CapsuleCollider::Describe(Schema<CapsuleCollider>& s) {
    s.Base<Collider>();
    s.Field("center", &CapsuleCollider::center);
    s.Field("radius", &CapsuleCollider::radius);
    s.Field("height", &CapsuleCollider::height);
    s.Field("direction", &CapsuleCollider::direction);
}
REGISTER_COMPONENT(CapsuleCollider);

float CapsuleCollider::SafeRadius() const {
    const float r = SafeLength(radius);
    if (!std::isfinite(radius) || radius <= 0) WarnOnce("has a radius that is not above 0; using " + std::to_string(r));
    return r;
}

float CapsuleCollider::SafeHeight() const {
    if (!std::isfinite(height) || height < 0) WarnOnce("has a height that is negative or not finite; using its diameter");
    const float h = std::isfinite(height) ? std::fabs(height) : 0.0f;
    return std::max(h, 2.0f * SafeRadius());
}

int CapsuleCollider::SafeDirection() const {
    if (direction < 0 || direction > 2) {
        WarnOnce("has a direction that is not 0, 1 or 2; using 1 (y)");
        return 1;
    }
    return direction;
}

ColliderBounds CapsuleCollider::BoundsUnder(const mat4& m) const {
    const vec3 s = AxisScale(m);
    const int dir = SafeDirection();
    const int a = (dir + 1) % 3, b = (dir + 2) % 3;
    const float r = SafeRadius() * std::max(s[a], s[b]);
    const float h = std::max(SafeHeight() * s[dir], 2.0f * r);
    // Centres of the end spheres, in world space.
    vec3 axis(0.0f);
    axis[dir] = 1.0f;
    const vec3 c = vec3(m * vec4(math::IsFinite(center) ? center : vec3(0.0f), 1.0f));
    const vec3 worldAxis = math::Normalize(vec3(m * vec4(axis, 0.0f)));
    const vec3 e0 = c + worldAxis * (0.5f * h - r), e1 = c - worldAxis * (0.5f * h - r);
    const vec3 lo = math::Min(e0, e1) - vec3(r), hi = math::Max(e0, e1) + vec3(r);
    return ColliderBounds((lo + hi) * 0.5f, hi - lo);
}

}  // namespace engine
