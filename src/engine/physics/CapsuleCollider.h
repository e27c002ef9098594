#pragma once
// A capsule collider: a cylinder with round caps along one local axis.
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

template <typename T> struct Schema;

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    static void Describe(Schema<CapsuleCollider>& s);
    vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included; below 2 × radius it is a sphere
    int direction = 1;    // axis of the height: 0 = x, 1 = y, 2 = z
    ColliderBounds BoundsUnder(const mat4& localToWorld) const override;
    float SafeRadius() const;
    float SafeHeight() const;  // at least 2 × SafeRadius()
    int SafeDirection() const;
};

}  // namespace engine
