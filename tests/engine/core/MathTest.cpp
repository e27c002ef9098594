// The engine's vectors, quaternion and matrix against GLM, bit for bit: a replay or a trace recorded
// before the engine had its own types must play out the same, so every operation has to round
// exactly as GLM's does, signed zeros and tiny numbers included.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "engine/core/Math.h"

using namespace engine;

namespace {

// These overloads copy component by component into GLM's types, so a SameBits check of an input
// against its own copy would hold. The quaternion is passed w first because GLM's constructor
// takes it that way; the matrix goes column by column.
glm::vec2 G(vec2 v) { return {v.x, v.y}; }
glm::vec3 G(vec3 v) { return {v.x, v.y, v.z}; }
glm::vec4 G(vec4 v) { return {v.x, v.y, v.z, v.w}; }
glm::quat G(quat q) { return {q.w, q.x, q.y, q.z}; }
glm::mat4 G(const mat4& m) { return {G(m[0]), G(m[1]), G(m[2]), G(m[3])}; }

// Same bytes: both sides store their components in the same order (a quaternion x, y, z, w).
template <typename Ours, typename Theirs>
::testing::AssertionResult SameBits(const Ours& ours, const Theirs& theirs) {
    // The byte comparison reads sizeof(Ours) bytes from both sides, so a smaller type on the other
    // side would be read past its end.
    static_assert(sizeof(Ours) == sizeof(Theirs));
    // Bytes are compared instead of using ==, which calls 0 and -0 equal and a NaN unequal to
    // itself. Here the zeros differ, and two NaNs with the same bits match.
    if (std::memcmp(&ours, &theirs, sizeof(Ours)) == 0) return ::testing::AssertionSuccess();
    const float* a = reinterpret_cast<const float*>(&ours);
    const float* b = reinterpret_cast<const float*>(&theirs);
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart, so a difference
    // in the last bit shows in the message.
    out.precision(9);
    for (std::size_t i = 0; i < sizeof(Ours) / sizeof(float); ++i) out << (i ? ", " : "") << a[i] << " vs " << b[i];
    return ::testing::AssertionFailure() << out.str();
}

// Values that round differently when an operation is reordered: signed zeros, a subnormal, large and
// small magnitudes, and a spread of ordinary numbers from a fixed generator.
std::vector<float> Scalars() {
    std::vector<float> s = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-40f, -3e-39f, 1e-7f, 3.0e18f, -7.5e15f, 0.1f, 1.0f / 3.0f};
    std::mt19937 rng(20240611u);
    // The remainder lies in 0..200000, so the result lies between -100000/977 and 100000/977,
    // about -102.35 to 102.35. The cast to int comes before the subtraction, as unsigned numbers
    // would wrap below zero. With the 12 values above, the list holds 64.
    for (int i = 0; i < 52; ++i) s.push_back(static_cast<float>(static_cast<int>(rng() % 200001u) - 100000) / 977.0f);
    return s;
}

// Turns a running index into varied but repeatable inputs. The factors 7, 13 and 5 are odd and the
// list holds 64 values, so over a full run of 64 indices each component meets every value, in a
// different order from its neighbours. For example v3(10) takes entries 10, 71 % 64 = 7 and 132 %
// 64 = 4, which gives (0.1, 1e-7, 0.5). Changing the list's length to one that shares a factor
// with these numbers would lose that coverage.
struct Samples {
    std::vector<float> s = Scalars();
    // The index wraps round, so the tests can add offsets such as i + 41 without a range check.
    float at(std::size_t i) const { return s[i % s.size()]; }
    vec2 v2(std::size_t i) const { return {at(i), at(i * 7 + 1)}; }
    vec3 v3(std::size_t i) const { return {at(i), at(i * 7 + 1), at(i * 13 + 2)}; }
    vec4 v4(std::size_t i) const { return {at(i), at(i * 7 + 1), at(i * 13 + 2), at(i * 5 + 3)}; }
    // A unit axis and a rotation near it, as the game makes them.
    vec3 axis(std::size_t i) const {
        const vec3 v = v3(i + 17) + vec3(0.25f);
        // A zero vector has no direction, and normalizing it would give NaN, so the y axis stands
        // in. The largest sample squared is about 9e36, which a float still holds, so the dot
        // product does not overflow.
        return math::Dot(v, v) > 0.0f ? math::Normalize(v) : vec3(0, 1, 0);
    }
    quat rotation(std::size_t i) const { return math::AngleAxis(at(i) * 0.01f, axis(i)); }
    // Four columns, each taken from a different offset.
    mat4 m(std::size_t i) const { return {v4(i), v4(i + 3), v4(i + 5), v4(i + 11)}; }
    std::size_t size() const { return s.size(); }
};

TEST(MathTypes, VectorArithmeticRoundsAsGlm) {
    const Samples k;
    for (std::size_t i = 0; i < k.size(); ++i) {
        SCOPED_TRACE(i);
        const vec3 a = k.v3(i), b = k.v3(i + 29);
        const float s = k.at(i + 3);
        EXPECT_TRUE(SameBits(a + b, G(a) + G(b)));
        EXPECT_TRUE(SameBits(a - b, G(a) - G(b)));
        EXPECT_TRUE(SameBits(a * b, G(a) * G(b)));
        // The samples contain zeros, so some of these divisions give an infinity; those must match
        // GLM's bits as well.
        EXPECT_TRUE(SameBits(a / b, G(a) / G(b)));
        EXPECT_TRUE(SameBits(a * s, G(a) * s));
        EXPECT_TRUE(SameBits(s * a, s * G(a)));
        EXPECT_TRUE(SameBits(a / s, G(a) / s));
        EXPECT_TRUE(SameBits(s / a, s / G(a)));
        EXPECT_TRUE(SameBits(s - a, s - G(a)));
        EXPECT_TRUE(SameBits(a + s, G(a) + s));
        EXPECT_TRUE(SameBits(-a, -G(a)));
        // The assigning operators run as a chain, each on the result of the last, on both sides
        // alike, and are compared once at the end.
        vec3 c = a;
        glm::vec3 gc = G(a);
        c += b, gc += G(b);
        c *= s, gc *= s;
        c -= b, gc -= G(b);
        c /= s, gc /= s;
        EXPECT_TRUE(SameBits(c, gc));

        const vec2 p = k.v2(i), q = k.v2(i + 31);
        EXPECT_TRUE(SameBits(p * s - q / s, G(p) * s - G(q) / s));
        const vec4 u = k.v4(i), w = k.v4(i + 37);
        EXPECT_TRUE(SameBits(u * w + u / s - w, G(u) * G(w) + G(u) / s - G(w)));
        EXPECT_EQ(a == b, G(a) == G(b));
        // This holds for every sample because none of them is NaN.
        EXPECT_TRUE(a == a);
    }
}

TEST(MathTypes, MeasuresAndBlendsRoundAsGlm) {
    const Samples k;
    for (std::size_t i = 0; i < k.size(); ++i) {
        SCOPED_TRACE(i);
        const vec3 a = k.v3(i), b = k.v3(i + 29);
        const vec2 p = k.v2(i), q = k.v2(i + 31);
        const vec4 u = k.v4(i), w = k.v4(i + 37);
        // For the ordinary samples t stays within about -0.1 to 0.1, but the large ones take it
        // far outside 0..1: at i = 3 it is 3e18 * 0.001 = 3e15. Mix therefore has to extrapolate
        // as GLM does and must not clamp t.
        const float t = k.at(i + 5) * 0.001f;
        EXPECT_TRUE(SameBits(math::Dot(a, b), glm::dot(G(a), G(b))));
        EXPECT_TRUE(SameBits(math::Dot(p, q), glm::dot(G(p), G(q))));
        EXPECT_TRUE(SameBits(math::Dot(u, w), glm::dot(G(u), G(w))));
        EXPECT_TRUE(SameBits(math::Cross(a, b), glm::cross(G(a), G(b))));
        EXPECT_TRUE(SameBits(math::Length(a), glm::length(G(a))));
        EXPECT_TRUE(SameBits(math::Length(p), glm::length(G(p))));
        EXPECT_TRUE(SameBits(math::Distance(a, b), glm::distance(G(a), G(b))));
        EXPECT_TRUE(SameBits(math::Distance(p, q), glm::distance(G(p), G(q))));
        EXPECT_TRUE(SameBits(math::Normalize(a), glm::normalize(G(a))));
        // At i = 0 the vector p is (0, -0) and has no length. Even there the result must have
        // GLM's bits, so a special answer for zero vectors in Normalize would fail here.
        EXPECT_TRUE(SameBits(math::Normalize(p), glm::normalize(G(p))));
        EXPECT_TRUE(SameBits(math::Min(a, b), glm::min(G(a), G(b))));
        EXPECT_TRUE(SameBits(math::Max(p, q), glm::max(G(p), G(q))));
        EXPECT_TRUE(SameBits(math::Abs(a), glm::abs(G(a))));
        EXPECT_TRUE(SameBits(math::Abs(p), glm::abs(G(p))));
        // Taking the smaller and the larger of b and -b gives bounds in the right order for every
        // component: a b.x of -2 clamps to -2..2.
        EXPECT_TRUE(SameBits(math::Clamp(a, math::Min(b, -b), math::Max(b, -b)),
                             glm::clamp(G(a), glm::min(G(b), -G(b)), glm::max(G(b), -G(b)))));
        EXPECT_TRUE(SameBits(math::Mix(a, b, t), glm::mix(G(a), G(b), t)));
        EXPECT_TRUE(SameBits(math::Mix(u, w, t), glm::mix(G(u), G(w), t)));
        EXPECT_TRUE(SameBits(math::Mix(a.x, b.x, t), glm::mix(a.x, b.x, t)));
        EXPECT_TRUE(SameBits(math::Radians(a.y), glm::radians(a.y)));
        EXPECT_TRUE(SameBits(math::Degrees(a), glm::degrees(G(a))));
    }
}

TEST(MathTypes, RotationsRoundAsGlm) {
    const Samples k;
    for (std::size_t i = 0; i < k.size(); ++i) {
        SCOPED_TRACE(i);
        const float angle = k.at(i) * 0.01f;
        const vec3 axis = k.axis(i);
        const quat r = k.rotation(i), s = k.rotation(i + 41);
        // gr is built by GLM itself from the same angle and axis, so the first check below
        // compares two independent constructions. gs is only a converted copy of s; its own
        // construction is covered when the loop reaches that index.
        const glm::quat gr = glm::angleAxis(angle, G(axis)), gs = G(s);
        EXPECT_TRUE(SameBits(r, gr));
        EXPECT_TRUE(SameBits(math::AngleAxisDegrees(k.at(i), axis), glm::angleAxis(glm::radians(k.at(i)), G(axis))));
        const vec3 v = k.v3(i + 3);
        EXPECT_TRUE(SameBits(r * s, gr * gs));
        EXPECT_TRUE(SameBits(r * v, gr * G(v)));
        EXPECT_TRUE(SameBits(r * k.v4(i), gr * G(k.v4(i))));
        EXPECT_TRUE(SameBits(-r, -gr));
        EXPECT_TRUE(SameBits(r * 3.0f + s / 2.0f - s, gr * 3.0f + gs / 2.0f - gs));
        EXPECT_TRUE(SameBits(math::Dot(r, s), glm::dot(gr, gs)));
        // Scaling by 3 takes the quaternion away from unit length, so the length and the
        // normalizing have real work to do.
        EXPECT_TRUE(SameBits(math::Length(r * 3.0f), glm::length(gr * 3.0f)));
        EXPECT_TRUE(SameBits(math::Normalize(r * 3.0f), glm::normalize(gr * 3.0f)));
        EXPECT_TRUE(SameBits(math::Conjugate(r), glm::conjugate(gr)));
        // For a unit quaternion the inverse is just the conjugate. The factor 2 makes the squared
        // length about 4, so a missing division by it would show.
        EXPECT_TRUE(SameBits(math::Inverse(r * 2.0f), glm::inverse(gr * 2.0f)));
        EXPECT_TRUE(SameBits(math::Slerp(r, s, 0.3f), glm::slerp(gr, gs, 0.3f)));
        EXPECT_TRUE(SameBits(math::Angle(r), glm::angle(gr)));
        EXPECT_TRUE(SameBits(math::Axis(r), glm::axis(gr)));
        const vec3 forward = math::Normalize(v + vec3(0.0f, 0.0f, 0.5f));
        // When forward is almost parallel to the up vector, their cross product nearly vanishes
        // and gives no dependable sideways axis, so those directions are left out.
        if (std::fabs(forward.y) < 0.999f) {
            EXPECT_TRUE(SameBits(math::LookRotation(forward, vec3(0, 1, 0)), glm::quatLookAtLH(G(forward), glm::vec3(0, 1, 0))));
        }
        EXPECT_TRUE(r == r);
        // Both stand for the same rotation, but == compares components, not rotations.
        EXPECT_FALSE(r == -r);
    }
}

TEST(MathTypes, MatricesRoundAsGlm) {
    const Samples k;
    for (std::size_t i = 0; i < k.size(); ++i) {
        SCOPED_TRACE(i);
        const mat4 a = k.m(i), b = k.m(i + 19);
        const vec4 v = k.v4(i + 23);
        EXPECT_TRUE(SameBits(a * v, G(a) * G(v)));
        EXPECT_TRUE(SameBits(a * b, G(a) * G(b)));
        // The added 0.5 keeps a zero sample from becoming a zero scale, which would leave the
        // matrix without an inverse.
        const vec3 t = k.v3(i), s = k.v3(i + 7) + vec3(0.5f);
        const quat r = k.rotation(i);
        const mat4 trs = math::TranslateRotateScale(t, r, s);
        // Read from right to left: scale first, then rotate, then move. The combined function must
        // round as these full matrix products do, so a shortcut that is merely equal on paper may
        // fail.
        EXPECT_TRUE(SameBits(trs, glm::translate(glm::mat4(1.0f), G(t)) * glm::mat4_cast(G(r)) * glm::scale(glm::mat4(1.0f), G(s))));
        // GLM inverts a copy of our matrix, so both inverses start from the same bytes and only
        // the inversion is compared.
        EXPECT_TRUE(SameBits(math::Inverse(trs), glm::inverse(G(trs))));
        EXPECT_TRUE(SameBits(mat4(k.at(i)), glm::mat4(k.at(i))));
        EXPECT_TRUE(a == a);
        EXPECT_FALSE(a == b);
    }
}

TEST(MathTypes, EulerAnglesMatchTheOrderZThenXThenY) {
    // The engine's convention, spelt out with GLM: about z first, then x, then y.
    const vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {-90, 0, 0}, {350, 10, 200}, {0.001f, -0.0f, 179.999f}};
    for (const vec3& e : cases) {
        const glm::vec3 r = glm::radians(G(e));
        // In a quaternion product the rightmost factor acts first, so the z rotation stands last
        // in the line.
        const glm::quat want = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                               glm::angleAxis(r.z, glm::vec3(0, 0, 1));
        EXPECT_TRUE(SameBits(math::EulerDegrees(e), want)) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(MathTypes, ConstructionPlacesComponentsAsWritten) {
    // Defaults are zeros (the identity rotation and matrix are written out), and a quaternion takes
    // its real part first but stores it last.
    EXPECT_TRUE(SameBits(vec3(), glm::vec3(0.0f)));
    EXPECT_TRUE(SameBits(quat(), glm::quat(0, 0, 0, 0)));
    EXPECT_TRUE(SameBits(mat4(), glm::mat4(0.0f)));
    EXPECT_TRUE(SameBits(mat4(1.0f), glm::mat4(1.0f)));
    EXPECT_TRUE(SameBits(quat(1, 2, 3, 4), glm::quat(1, 2, 3, 4)));
    EXPECT_EQ(quat(1, 2, 3, 4).w, 1.0f);
    EXPECT_EQ(quat(1, 2, 3, 4)[3], 1.0f);
    EXPECT_TRUE(SameBits(quat(0.5f, vec3(1, 2, 3)), glm::quat(0.5f, glm::vec3(1, 2, 3))));
    EXPECT_TRUE(SameBits(vec4(vec3(1, 2, 3), 4), glm::vec4(1, 2, 3, 4)));
    EXPECT_TRUE(SameBits(vec4(vec2(1, 2), 3, 4), glm::vec4(1, 2, 3, 4)));
    EXPECT_TRUE(SameBits(vec3(vec2(1, 2), 3), glm::vec3(1, 2, 3)));
    // Narrowing drops the trailing components.
    EXPECT_TRUE(SameBits(vec3(vec4(1, 2, 3, 4)), glm::vec3(1, 2, 3)));
    EXPECT_TRUE(SameBits(vec2(vec3(1, 2, 3)), glm::vec2(1, 2)));
    vec4 v(1, 2, 3, 4);
    v[2] = 9.0f;
    EXPECT_EQ(v, vec4(1, 2, 9, 4));
    mat4 m(1.0f);
    m[3] = vec4(5, 6, 7, 1);
    // With w = 1 the fourth column is added once in full: 1 + 5, 1 + 6 and 1 + 7 give 6, 7 and 8.
    EXPECT_EQ(m * vec4(1, 1, 1, 1), vec4(6, 7, 8, 1)) << "columns: the fourth carries the move";
    EXPECT_EQ(Color(vec4(0.1f, 0.2f, 0.3f, 0.4f)), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f, 0.4f).ToVec4(), vec4(0.1f, 0.2f, 0.3f, 0.4f));
}

}  // namespace
