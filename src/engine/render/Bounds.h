#pragma once
// An axis-aligned box in world or local space, and the camera frustum tested against it.
#include <limits>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    vec3 min{std::numeric_limits<float>::max()};
    vec3 max{-std::numeric_limits<float>::max()};

    bool valid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    vec3 center() const { return (min + max) * 0.5f; }
    vec3 size() const { return valid() ? max - min : vec3(0.0f); }
    void Encapsulate(vec3 p) {
        min = math::Min(min, p);
        max = math::Max(max, p);
    }
    void Encapsulate(const Bounds& b) {
        if (!b.valid()) return;
        Encapsulate(b.min);
        Encapsulate(b.max);
    }
    // The world box around this local box placed by a matrix.
    Bounds Transformed(const mat4& m) const;
};

// Six inward-facing planes taken from a view-projection matrix (GL clip space).
struct Frustum {
    vec4 planes[6];
    static Frustum FromMatrix(const mat4& viewProjection);
    bool Intersects(const Bounds& b) const;
};

}  // namespace engine
