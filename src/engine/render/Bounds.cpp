/*
 * Moves boxes by a matrix and culls them against a view volume; an invalid box, such as a default
 * one, stays empty and intersects nothing.
 */
#include "engine/render/Bounds.h"

namespace engine {

Bounds Bounds::Transformed(const mat4& m) const {
    if (!valid()) return {};
    // Centre and half-extents through the absolute matrix: exact for boxes, no corner loop.
    const vec3 c = center(), e = (max - min) * 0.5f;
    // The w is dropped undivided, so m must be affine.
    const vec3 wc = vec3(m * vec4(c, 1.0f));
    vec3 we(0.0f);
    // Signed terms could cancel; with absolute ones, half-extents (2, 1, 0) turned 90 degrees
    // about z become (1, 2, 0).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) we[i] += std::fabs(m[j][i]) * e[j];
    Bounds out;
    out.min = wc - we;
    out.max = wc + we;
    return out;
}

Frustum Frustum::FromMatrix(const mat4& vp) {
    const vec4 r0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]);
    const vec4 r1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]);
    const vec4 r2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]);
    const vec4 r3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
    Frustum f;
    // Clipping keeps -w <= x, which is (r3 + r0) · p >= 0.
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (auto& p : f.planes) {
        const float len = math::Length(vec3(p));
        if (len > 0.0f) p /= len;
    }
    return f;
}

bool Frustum::Intersects(const Bounds& b) const {
    if (!b.valid()) return false;
    for (const auto& p : planes) {
        // The box corner furthest along the plane's normal.
        const vec3 corner(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z);
        if (math::Dot(vec3(p), corner) + p.w < 0.0f) return false;
    }
    // A box outside near the volume's corner can still pass, since no single plane rejects it.
    return true;
}

}  // namespace engine
