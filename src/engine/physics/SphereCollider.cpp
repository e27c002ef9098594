/*
 * Makes a sphere collider's radius usable and derives its bounds under a transform; the bounds go
 * through the checked radius, never the raw field.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/physics/ColliderGeometry.h"

namespace engine {

using namespace physics_detail;

void SphereCollider::Describe(Schema<SphereCollider>& s) {
    s.Base<Collider>();
    s.Field("center", &SphereCollider::center);
    s.Field("radius", &SphereCollider::radius);
}
REGISTER_COMPONENT(SphereCollider);

// The warning tests the raw field, since r has already been made usable.
float SphereCollider::SafeRadius() const {
    const float r = SafeLength(radius);
    if (!std::isfinite(radius) || radius <= 0) WarnOnce("has a radius that is not above 0; using " + std::to_string(r));
    return r;
}

ColliderBounds SphereCollider::BoundsUnder(const mat4& m) const {
    const vec3 s = AxisScale(m);
    // Radius 0.5 under axis scales 1, 2 and 3 gives 1.5, so the extent passed on is 3 per axis.
    const float r = SafeRadius() * std::max({s.x, s.y, s.z});
    return ColliderBounds(vec3(m * vec4(math::IsFinite(center) ? center : vec3(0.0f), 1.0f)), vec3(2.0f * r));
}

}  // namespace engine
