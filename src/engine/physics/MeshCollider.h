#pragma once
// A convex mesh collider: the hull of its own points or of a built-in outline, centred and sized.
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

template <typename T> struct Schema;

// Built-in outlines, each filling the unit cube around the centre before `size` scales it.
enum class MeshColliderShape {
    Points = 0,  // the `points` list
    Ramp = 1,    // rises from the bottom at −z to the top at +z, vertical face at +z
    Wedge = 2,   // a roof: ridge along z at the top, sloping down to both x sides
};

class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    static void Describe(Schema<MeshCollider>& s);
    // Always treated as convex (the hull of the points); false is refused with a warning.
    bool convex = true;
    MeshColliderShape shape = MeshColliderShape::Points;
    std::vector<vec3> points;  // local points when shape is Points
    vec3 center{0.0f};
    vec3 size{1.0f};
    ColliderBounds BoundsUnder(const mat4& localToWorld) const override;
    // The hull's points in local space (centre and size applied); empty when unusable.
    std::vector<vec3> HullPoints() const;
};

}  // namespace engine
