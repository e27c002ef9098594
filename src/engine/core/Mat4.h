#pragma once
// The engine's 4×4 transform: four columns, m[column][row], as GL takes it. mat4(1) is the identity;
// a default-made mat4 is all zeros.
#include "engine/core/Vectors.h"

namespace engine {

struct mat4 {
    vec4 columns[4];

    constexpr mat4() = default;
    // `s` on the diagonal, zero elsewhere.
    constexpr explicit mat4(float s) : columns{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}, {0, 0, 0, s}} {}
    constexpr mat4(vec4 c0, vec4 c1, vec4 c2, vec4 c3) : columns{c0, c1, c2, c3} {}

    constexpr vec4& operator[](int i) { return columns[i]; }
    constexpr const vec4& operator[](int i) const { return columns[i]; }

    friend constexpr bool operator==(const mat4& a, const mat4& b) {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
    }
};

// The renderer hands &m[0][0] to GL as sixteen floats.
static_assert(sizeof(mat4) == 16 * sizeof(float));

constexpr vec4 operator*(const mat4& m, vec4 v) {
    const vec4 add0 = m[0] * v.x + m[1] * v.y;
    const vec4 add1 = m[2] * v.z + m[3] * v.w;
    return add0 + add1;
}

constexpr mat4 operator*(const mat4& a, const mat4& b) {
    mat4 r;
    for (int c = 0; c < 4; ++c) r[c] = a[0] * b[c][0] + a[1] * b[c][1] + a[2] * b[c][2] + a[3] * b[c][3];
    return r;
}

}  // namespace engine
