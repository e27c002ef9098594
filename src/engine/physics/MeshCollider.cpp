#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/physics/ColliderGeometry.h"

DESCRIBE_ENUM(engine::MeshColliderShape, {"Points", 0}, {"Ramp", 1}, {"Wedge", 2});

namespace engine {

using namespace physics_detail;

void MeshCollider::Describe(Schema<MeshCollider>& s) {
    s.Base<Collider>();
    s.Field("convex", &MeshCollider::convex);
    s.Field("shape", &MeshCollider::shape);
    s.Field("points", &MeshCollider::points);
    s.Field("center", &MeshCollider::center);
    s.Field("size", &MeshCollider::size);
}
REGISTER_COMPONENT(MeshCollider);

std::vector<vec3> MeshCollider::HullPoints() const {
    if (!convex) WarnOnce("is not convex; only convex mesh colliders exist, so its hull is used");
    std::vector<vec3> local;
    switch (shape) {
        case MeshColliderShape::Ramp:
            local = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                     {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};
            break;
        case MeshColliderShape::Wedge:
            local = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                     {0.0f, 0.5f, -0.5f},   {0.0f, 0.5f, 0.5f}};
            break;
        case MeshColliderShape::Points:
        default:
            for (const vec3& p : points)
                if (math::IsFinite(p)) local.push_back(p);
            break;
    }
    const vec3 s(SafeLength(size.x), SafeLength(size.y), SafeLength(size.z));
    const vec3 c = math::IsFinite(center) ? center : vec3(0.0f);
    for (vec3& p : local) p = c + p * s;
    // A hull needs volume: four points not in one plane.
    bool volume = false;
    if (local.size() >= 4) {
        const vec3 a = local[0];
        for (std::size_t i = 1; i < local.size() && !volume; ++i)
            for (std::size_t j = i + 1; j < local.size() && !volume; ++j)
                for (std::size_t k = j + 1; k < local.size() && !volume; ++k)
                    volume = std::fabs(math::Dot(local[i] - a, math::Cross(local[j] - a, local[k] - a))) > 1e-9f;
    }
    if (!volume) {
        WarnOnce("has fewer than four points spanning a volume; it is left out of physics");
        local.clear();
    }
    return local;
}

ColliderBounds MeshCollider::BoundsUnder(const mat4& m) const { return BoundsOfPoints(m, HullPoints()); }

}  // namespace engine
