#pragma once
// The engine's rotation: a unit quaternion. Made as quat(w, x, y, z) (the real part first), stored
// x, y, z, w. A default-made quat is all zeros, not the identity: write quat(1, 0, 0, 0) for that.
#include "engine/core/Vectors.h"

namespace engine {

struct quat {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr quat() = default;
    constexpr quat(float w_, float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(w_) {}
    // The real part and the vector part.
    constexpr quat(float w_, vec3 v) : x(v.x), y(v.y), z(v.z), w(w_) {}

    constexpr float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr const float& operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    constexpr quat operator-() const { return {-w, -x, -y, -z}; }

    // Composition: (a * b) turns by b first, then by a.
    constexpr quat& operator*=(quat r) {
        const quat p = *this;
        w = p.w * r.w - p.x * r.x - p.y * r.y - p.z * r.z;
        x = p.w * r.x + p.x * r.w + p.y * r.z - p.z * r.y;
        y = p.w * r.y + p.y * r.w + p.z * r.x - p.x * r.z;
        z = p.w * r.z + p.z * r.w + p.x * r.y - p.y * r.x;
        return *this;
    }
    constexpr quat& operator+=(quat q) { w += q.w; x += q.x; y += q.y; z += q.z; return *this; }
    constexpr quat& operator-=(quat q) { w -= q.w; x -= q.x; y -= q.y; z -= q.z; return *this; }
    constexpr quat& operator*=(float s) { w *= s; x *= s; y *= s; z *= s; return *this; }
    constexpr quat& operator/=(float s) { w /= s; x /= s; y /= s; z /= s; return *this; }

    friend constexpr bool operator==(quat a, quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
};

constexpr quat operator*(quat a, quat b) { return a *= b; }
constexpr quat operator+(quat a, quat b) { return a += b; }
constexpr quat operator-(quat a, quat b) { return a -= b; }
constexpr quat operator*(quat q, float s) { return q *= s; }
constexpr quat operator*(float s, quat q) { return q *= s; }
constexpr quat operator/(quat q, float s) { return q /= s; }

// `v` turned by the rotation `q`.
constexpr vec3 operator*(quat q, vec3 v) {
    const vec3 u(q.x, q.y, q.z);
    const vec3 uv(u.y * v.z - v.y * u.z, u.z * v.x - v.z * u.x, u.x * v.y - v.x * u.y);
    const vec3 uuv(u.y * uv.z - uv.y * u.z, u.z * uv.x - uv.z * u.x, u.x * uv.y - uv.x * u.y);
    return v + ((uv * q.w) + uuv) * 2.0f;
}

constexpr vec4 operator*(quat q, vec4 v) { return vec4(q * vec3(v), v.w); }

}  // namespace engine
