#pragma once
// Geometry the collider kinds share for their sizes and world boxes. Private to the physics folder.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine::physics_detail {

constexpr float kMinSize = 0.001f;

inline float SafeLength(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinSize) : 1.0f; }

// World box of local points under a matrix.
inline ColliderBounds BoundsOfPoints(const mat4& m, std::span<const vec3> points) {
    if (points.empty()) return ColliderBounds(vec3(m[3]), vec3(0.0f));
    vec3 lo(INFINITY), hi(-INFINITY);
    for (const vec3& p : points) {
        const vec3 w = vec3(m * vec4(p, 1.0f));
        lo = math::Min(lo, w);
        hi = math::Max(hi, w);
    }
    return ColliderBounds((lo + hi) * 0.5f, hi - lo);
}

// On the stack: bounds are asked for every frame (the autopilot, triggers), and a list per call
// was four allocations.
inline std::array<vec3, 8> BoxCorners(vec3 center, vec3 size) {
    std::array<vec3, 8> out;
    const vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = center + vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    return out;
}

inline vec3 AxisScale(const mat4& m) { return {math::Length(vec3(m[0])), math::Length(vec3(m[1])), math::Length(vec3(m[2]))}; }

}  // namespace engine::physics_detail
