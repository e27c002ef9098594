#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflection.h"
#include "engine/physics/ColliderGeometry.h"

namespace engine {

using namespace physics_detail;

void BoxCollider::Describe(Schema<BoxCollider>& s) {
    s.Base<Collider>();
    s.Field("center", &BoxCollider::center);
    s.Field("size", &BoxCollider::size);
}
REGISTER_COMPONENT(BoxCollider);

vec3 BoxCollider::SafeSize() const {
    const vec3 s(SafeLength(size.x), SafeLength(size.y), SafeLength(size.z));
    if (!math::IsFinite(size) || size.x < 0 || size.y < 0 || size.z < 0 || size.x == 0 || size.y == 0 || size.z == 0)
        WarnOnce("has a box size that is negative, zero or not finite; using " + std::to_string(s.x) + ", " +
                 std::to_string(s.y) + ", " + std::to_string(s.z));
    return s;
}

ColliderBounds BoxCollider::BoundsUnder(const mat4& m) const {
    return BoundsOfPoints(m, BoxCorners(math::IsFinite(center) ? center : vec3(0.0f), SafeSize()));
}

}  // namespace engine
