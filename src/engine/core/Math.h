#pragma once
// The engine's math vocabulary: its own vectors, quaternion and matrix, and the helpers on them.
// The helpers compute in the order GLM does (the engine's sources hand values to it where a
// computation is long), so a result is the same whichever side computed it.
#include <algorithm>
#include <cmath>

#include "engine/core/Mat4.h"
#include "engine/core/Quat.h"
#include "engine/core/Vectors.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // From (r, g, b, a) as ToVec4 gives it.
    constexpr explicit Color(vec4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr vec4 ToVec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
constexpr float Radians(float degrees) { return degrees * static_cast<float>(0.01745329251994329576923690768489); }
constexpr float Degrees(float radians) { return radians * static_cast<float>(57.295779513082320876798154814105); }
constexpr vec3 Radians(vec3 degrees) { return {Radians(degrees.x), Radians(degrees.y), Radians(degrees.z)}; }
constexpr vec3 Degrees(vec3 radians) { return {Degrees(radians.x), Degrees(radians.y), Degrees(radians.z)}; }

// Products and measures.
constexpr float Dot(vec2 a, vec2 b) {
    const vec2 t = a * b;
    return t.x + t.y;
}
constexpr float Dot(vec3 a, vec3 b) {
    const vec3 t = a * b;
    return t.x + t.y + t.z;
}
constexpr float Dot(vec4 a, vec4 b) {
    const vec4 t = a * b;
    return (t.x + t.y) + (t.z + t.w);
}
constexpr float Dot(quat a, quat b) { return (a.w * b.w + a.x * b.x) + (a.y * b.y + a.z * b.z); }
constexpr vec3 Cross(vec3 a, vec3 b) {
    return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}
inline float Length(vec2 v) { return std::sqrt(Dot(v, v)); }
inline float Length(vec3 v) { return std::sqrt(Dot(v, v)); }
inline float Length(vec4 v) { return std::sqrt(Dot(v, v)); }
inline float Length(quat q) { return std::sqrt(Dot(q, q)); }
inline float Distance(vec2 a, vec2 b) { return Length(b - a); }
inline float Distance(vec3 a, vec3 b) { return Length(b - a); }
// Unit length; a zero vector gives not-a-number components, as dividing by zero would.
inline vec2 Normalize(vec2 v) { return v * (1.0f / std::sqrt(Dot(v, v))); }
inline vec3 Normalize(vec3 v) { return v * (1.0f / std::sqrt(Dot(v, v))); }
inline vec4 Normalize(vec4 v) { return v * (1.0f / std::sqrt(Dot(v, v))); }
// Unit length; a zero quaternion gives the identity.
inline quat Normalize(quat q) {
    const float len = Length(q);
    if (len <= 0.0f) return {1, 0, 0, 0};
    const float oneOverLen = 1.0f / len;
    return {q.w * oneOverLen, q.x * oneOverLen, q.y * oneOverLen, q.z * oneOverLen};
}

// Component by component.
constexpr vec2 Min(vec2 a, vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
constexpr vec3 Min(vec3 a, vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
constexpr vec2 Max(vec2 a, vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
constexpr vec3 Max(vec3 a, vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
// v ≥ 0 ? v : −v, so a negative zero stays negative (std::fabs would clear its sign).
constexpr float Abs(float v) { return v >= 0.0f ? v : -v; }
constexpr vec2 Abs(vec2 v) { return {Abs(v.x), Abs(v.y)}; }
constexpr vec3 Abs(vec3 v) { return {Abs(v.x), Abs(v.y), Abs(v.z)}; }
constexpr vec2 Clamp(vec2 v, vec2 lo, vec2 hi) { return Min(Max(v, lo), hi); }
constexpr vec3 Clamp(vec3 v, vec3 lo, vec3 hi) { return Min(Max(v, lo), hi); }

inline vec3 MoveTowards(vec3 current, vec3 target, float maxDelta) {
    const vec3 d = target - current;
    const float len = Length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
// The straight blend between two points or colours, t not clamped (0 gives a, 1 gives b).
constexpr float Mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
constexpr vec2 Mix(vec2 a, vec2 b, float t) { return a * (1.0f - t) + b * t; }
constexpr vec3 Mix(vec3 a, vec3 b, float t) { return a * (1.0f - t) + b * t; }
constexpr vec4 Mix(vec4 a, vec4 b, float t) { return a * (1.0f - t) + b * t; }
inline bool IsFinite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Rounds to the nearest integer with halves going to the even neighbour (12.5 → 12, 13.5 → 14).
inline long RoundHalfEven(double v) { return static_cast<long>(std::nearbyint(v)); }

// Rotations.
// Rotation by `radians` about `axis` (a unit vector).
inline quat AngleAxis(float radians, vec3 axis) {
    return {std::cos(radians * 0.5f), axis * std::sin(radians * 0.5f)};
}
// Rotation by `degrees` about `axis` (a unit vector).
inline quat AngleAxisDegrees(float degrees, vec3 axis) { return AngleAxis(Radians(degrees), axis); }
constexpr quat Conjugate(quat q) { return {q.w, -q.x, -q.y, -q.z}; }
constexpr quat Inverse(quat q) { return Conjugate(q) / Dot(q, q); }
// The rotation's angle in radians (0 … 2π).
float Angle(quat q);
// The rotation's unit axis; (0, 0, 1) for no rotation.
vec3 Axis(quat q);
// The rotation that looks along `forward` (a unit vector) with `up` as near to up as it can be.
quat LookRotation(vec3 forward, vec3 up);
// The shortest-path spherical blend from a (t = 0) to b (t = 1).
quat Slerp(quat a, quat b, float t);
// Rotation from Euler angles in degrees, applied about z, then x, then y (the engine's convention).
quat EulerDegrees(vec3 degrees);
// Euler angles in degrees (each 0 … 360) of a rotation, inverse of EulerDegrees.
vec3 ToEulerDegrees(quat q);

// Matrices.
// Scales by `s`, then turns by `r`, then moves by `t`.
mat4 TranslateRotateScale(vec3 t, quat r, vec3 s);
mat4 Inverse(const mat4& m);

}  // namespace math
}  // namespace engine
