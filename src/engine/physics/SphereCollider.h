#pragma once
// A sphere collider: `radius` around `center`; the largest axis of the scale scales the radius.
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

template <typename T> struct Schema;

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    static void Describe(Schema<SphereCollider>& s);
    vec3 center{0.0f};
    float radius = 0.5f;
    ColliderBounds BoundsUnder(const mat4& localToWorld) const override;
    float SafeRadius() const;  // |radius|, at least 0.001
};

}  // namespace engine
