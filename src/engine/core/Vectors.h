/*
 * Holds each vector's arithmetic once, in the compound assignments of its struct; the free
 * operators made by the macro at the end take their left operand by value, apply the matching
 * compound assignment to that copy and return it. Constructors cast mixed number types to float
 * and join smaller vectors into larger ones, while cutting a vector down has to be asked for by an
 * explicit constructor. The struct definitions come first, then the narrowing constructors that
 * need them complete, then the size check and the operators.
 */
#pragma once
// The engine's small float vectors: vec2, vec3, vec4. Plain values, laid out as their components in
// order, so the renderer and physics hand them to their libraries as they are. Every operation is
// component by component and rounds as GLM's does (the engine's sources still use GLM for long
// computations), so a result does not depend on which side computed it. A default-made vector is zero.
#include <type_traits>

namespace engine {

// Declared ahead because vec2 has constructors that take these two by reference before either is
// defined.
struct vec3;
struct vec4;

namespace vector_detail {
// Admits integers, bool and floating types but no vectors or enums, so a wrong argument is
// rejected at overload selection instead of failing inside a cast.
template <typename T>
concept Scalar = std::is_arithmetic_v<T>;
}  // namespace vector_detail

struct vec2 {
    float x = 0, y = 0;

    // Static, so it adds nothing to the object's size.
    static constexpr int kSize = 2;

    constexpr vec2() = default;
    // Explicit, so a lone number never turns into a vector unnoticed, for instance in a comparison
    // with ==.
    constexpr explicit vec2(float s) : x(s), y(s) {}
    // The casts let int and double be mixed, even in braces, where float parameters would reject
    // narrowing: vec2{1, 2.5} gives (1.0f, 2.5f).
    template <vector_detail::Scalar A, vector_detail::Scalar B>
    constexpr vec2(A x_, B y_) : x(static_cast<float>(x_)), y(static_cast<float>(y_)) {}
    constexpr explicit vec2(const vec3& v);
    constexpr explicit vec2(const vec4& v);

    // No range check: any index other than 0 yields y. Choosing the member by name also keeps this
    // usable in constant expressions.
    constexpr float& operator[](int i) { return i == 0 ? x : y; }
    constexpr const float& operator[](int i) const { return i == 0 ? x : y; }

    constexpr vec2& operator+=(vec2 v) { x += v.x; y += v.y; return *this; }
    constexpr vec2& operator-=(vec2 v) { x -= v.x; y -= v.y; return *this; }
    constexpr vec2& operator*=(vec2 v) { x *= v.x; y *= v.y; return *this; }
    // Divisors are not tested for zero; callers that may pass one have to check first.
    constexpr vec2& operator/=(vec2 v) { x /= v.x; y /= v.y; return *this; }
    constexpr vec2& operator+=(float s) { x += s; y += s; return *this; }
    constexpr vec2& operator-=(float s) { x -= s; y -= s; return *this; }
    constexpr vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // The scalar is a copy, so dividing by one of the vector's own components works: (2, 4) /= its
    // x gives (1, 2). Through a reference, x would become 1 first and y would stay 4.
    constexpr vec2& operator/=(float s) { x /= s; y /= s; return *this; }

    constexpr vec2 operator-() const { return {-x, -y}; }

    // Exact comparison without tolerance: 0 equals -0, and a vector holding a NaN is unequal even
    // to itself. The compiler derives != from this.
    friend constexpr bool operator==(vec2 a, vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct vec3 {
    float x = 0, y = 0, z = 0;

    static constexpr int kSize = 3;

    constexpr vec3() = default;
    constexpr explicit vec3(float s) : x(s), y(s), z(s) {}
    template <vector_detail::Scalar A, vector_detail::Scalar B, vector_detail::Scalar C>
    constexpr vec3(A x_, B y_, C z_) : x(static_cast<float>(x_)), y(static_cast<float>(y_)), z(static_cast<float>(z_)) {}
    // Appends a z to a pair: vec2(1, 2) with 3 gives (1, 2, 3).
    template <vector_detail::Scalar C>
    constexpr vec3(vec2 xy, C z_) : x(xy.x), y(xy.y), z(static_cast<float>(z_)) {}
    constexpr explicit vec3(const vec4& v);

    // Indices 0 and 1 pick x and y; every other value, negative ones included, yields z.
    constexpr float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    constexpr const float& operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    constexpr vec3& operator+=(vec3 v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr vec3& operator-=(vec3 v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    constexpr vec3& operator*=(vec3 v) { x *= v.x; y *= v.y; z *= v.z; return *this; }
    constexpr vec3& operator/=(vec3 v) { x /= v.x; y /= v.y; z /= v.z; return *this; }
    constexpr vec3& operator+=(float s) { x += s; y += s; z += s; return *this; }
    constexpr vec3& operator-=(float s) { x -= s; y -= s; z -= s; return *this; }
    constexpr vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    constexpr vec3 operator-() const { return {-x, -y, -z}; }

    friend constexpr bool operator==(vec3 a, vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

struct vec4 {
    float x = 0, y = 0, z = 0, w = 0;

    static constexpr int kSize = 4;

    constexpr vec4() = default;
    constexpr explicit vec4(float s) : x(s), y(s), z(s), w(s) {}
    template <vector_detail::Scalar A, vector_detail::Scalar B, vector_detail::Scalar C, vector_detail::Scalar D>
    constexpr vec4(A x_, B y_, C z_, D w_)
        : x(static_cast<float>(x_)), y(static_cast<float>(y_)), z(static_cast<float>(z_)), w(static_cast<float>(w_)) {}
    template <vector_detail::Scalar C, vector_detail::Scalar D>
    constexpr vec4(vec2 xy, C z_, D w_) : x(xy.x), y(xy.y), z(static_cast<float>(z_)), w(static_cast<float>(w_)) {}
    // Appends w to a vec3: (1, 2, 3) with 1 gives (1, 2, 3, 1).
    template <vector_detail::Scalar D>
    constexpr vec4(vec3 xyz, D w_) : x(xyz.x), y(xyz.y), z(xyz.z), w(static_cast<float>(w_)) {}

    // Any index outside 0 to 2 yields w.
    constexpr float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr const float& operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    constexpr vec4& operator+=(vec4 v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    constexpr vec4& operator-=(vec4 v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    constexpr vec4& operator*=(vec4 v) { x *= v.x; y *= v.y; z *= v.z; w *= v.w; return *this; }
    constexpr vec4& operator/=(vec4 v) { x /= v.x; y /= v.y; z /= v.z; w /= v.w; return *this; }
    constexpr vec4& operator+=(float s) { x += s; y += s; z += s; w += s; return *this; }
    constexpr vec4& operator-=(float s) { x -= s; y -= s; z -= s; w -= s; return *this; }
    constexpr vec4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr vec4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

    constexpr vec4 operator-() const { return {-x, -y, -z, -w}; }

    friend constexpr bool operator==(vec4 a, vec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
};

// Defined here because reading the members needs the complete types; constexpr makes them
// implicitly inline, so several sources can include them. The trailing components are dropped: (1,
// 2, 3) becomes (1, 2).
constexpr vec2::vec2(const vec3& v) : x(v.x), y(v.y) {}
constexpr vec2::vec2(const vec4& v) : x(v.x), y(v.y) {}
constexpr vec3::vec3(const vec4& v) : x(v.x), y(v.y), z(v.z) {}

// Arithmetic for the three sizes: vector with vector component by component, vector with scalar on
// either side.
#define PD_VECTOR_OPERATORS(V)                                                        \
    constexpr V operator+(V v) { return v; }                                          \
    constexpr V operator+(V a, V b) { return a += b; }                                \
    constexpr V operator-(V a, V b) { return a -= b; }                                \
    constexpr V operator*(V a, V b) { return a *= b; }                                \
    constexpr V operator/(V a, V b) { return a /= b; }                                \
    constexpr V operator+(V a, float s) { return a += s; }                            \
    constexpr V operator-(V a, float s) { return a -= s; }                            \
    constexpr V operator*(V a, float s) { return a *= s; }                            \
    constexpr V operator/(V a, float s) { return a /= s; }                            \
    constexpr V operator+(float s, V a) { return V(s) += a; }                         \
    constexpr V operator-(float s, V a) { return V(s) -= a; }                         \
    constexpr V operator*(float s, V a) { return V(s) *= a; }                         \
    constexpr V operator/(float s, V a) { return V(s) /= a; }

// The renderer uploads arrays of these as packed floats.
static_assert(sizeof(vec2) == 2 * sizeof(float) && sizeof(vec3) == 3 * sizeof(float) && sizeof(vec4) == 4 * sizeof(float));

// With the scalar on the left, it is first spread over a whole vector, since subtraction and
// division do not commute: 10 - (1, 2) is (10, 10) - (1, 2) = (9, 8), and 12 / (3, 4) is (4, 3).
PD_VECTOR_OPERATORS(vec2)
PD_VECTOR_OPERATORS(vec3)
PD_VECTOR_OPERATORS(vec4)
#undef PD_VECTOR_OPERATORS

}  // namespace engine
