#pragma once
// A box collider: `size` around `center`, both in the object's local space.
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

template <typename T> struct Schema;

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    static void Describe(Schema<BoxCollider>& s);
    vec3 center{0.0f};
    vec3 size{1.0f};
    ColliderBounds BoundsUnder(const mat4& localToWorld) const override;
    vec3 SafeSize() const;  // |size|, each axis at least 0.001
};

}  // namespace engine
