#pragma once
// Private to the engine's sources (never include it from a header): hands the engine's math values
// to GLM and back, for the long computations (matrix inverse, projections, slerp) the engine leaves
// to it. The conversions copy components and change nothing, so a result is GLM's to the bit.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"

namespace engine {

inline glm::vec2 ToGlm(vec2 v) { return {v.x, v.y}; }
inline glm::vec3 ToGlm(vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec4 ToGlm(vec4 v) { return {v.x, v.y, v.z, v.w}; }
inline glm::quat ToGlm(quat q) { return {q.w, q.x, q.y, q.z}; }
inline glm::mat4 ToGlm(const mat4& m) { return {ToGlm(m[0]), ToGlm(m[1]), ToGlm(m[2]), ToGlm(m[3])}; }

inline vec2 FromGlm(const glm::vec2& v) { return {v.x, v.y}; }
inline vec3 FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline vec4 FromGlm(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
inline quat FromGlm(const glm::quat& q) { return {q.w, q.x, q.y, q.z}; }
inline mat4 FromGlm(const glm::mat4& m) { return {FromGlm(m[0]), FromGlm(m[1]), FromGlm(m[2]), FromGlm(m[3])}; }

}  // namespace engine
