#pragma once
// The engine's math vocabulary: GLM vectors and quaternions, and the few helpers game code uses.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    vec4 ToVec4() const { return {r, g, b, a}; }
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
inline vec3 MoveTowards(vec3 current, vec3 target, float maxDelta) {
    const vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
inline float Length(vec2 v) { return glm::length(v); }
// The straight blend between two points or colours, t not clamped (0 gives a, 1 gives b).
inline vec2 Mix(vec2 a, vec2 b, float t) { return glm::mix(a, b, t); }
inline vec3 Mix(vec3 a, vec3 b, float t) { return glm::mix(a, b, t); }
inline vec4 Mix(vec4 a, vec4 b, float t) { return glm::mix(a, b, t); }
inline vec3 Normalize(vec3 v) { return glm::normalize(v); }
inline float Length(vec3 v) { return glm::length(v); }
// Rotation by `degrees` about `axis` (a unit vector).
inline quat AngleAxisDegrees(float degrees, vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }
inline bool IsFinite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Rounds to the nearest integer with halves going to the even neighbour (12.5 → 12, 13.5 → 14).
inline long RoundHalfEven(double v) { return static_cast<long>(std::nearbyint(v)); }

// Rotation from Euler angles in degrees, applied about z, then x, then y (the engine's convention).
quat EulerDegrees(vec3 degrees);
// Euler angles in degrees (each 0 … 360) of a rotation, inverse of EulerDegrees.
vec3 ToEulerDegrees(quat q);

}  // namespace math
}  // namespace engine
