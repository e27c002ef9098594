#include "engine/core/Math.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GlmInterop.h"

namespace engine::math {

float Angle(quat q) { return glm::angle(ToGlm(q)); }

vec3 Axis(quat q) { return FromGlm(glm::axis(ToGlm(q))); }

quat LookRotation(vec3 forward, vec3 up) {
    // GLM's left-handed look-at looks down +z, our forward.
    return FromGlm(glm::quatLookAtLH(ToGlm(forward), ToGlm(up)));
}

quat Slerp(quat a, quat b, float t) { return FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t)); }

mat4 TranslateRotateScale(vec3 t, quat r, vec3 s) {
    return FromGlm(glm::translate(glm::mat4(1.0f), ToGlm(t)) * glm::mat4_cast(ToGlm(r)) *
                   glm::scale(glm::mat4(1.0f), ToGlm(s)));
}

mat4 Inverse(const mat4& m) { return FromGlm(glm::inverse(ToGlm(m))); }

quat EulerDegrees(vec3 degrees) {
    const vec3 r = Radians(degrees);
    const quat qx = AngleAxis(r.x, vec3(1, 0, 0));
    const quat qy = AngleAxis(r.y, vec3(0, 1, 0));
    const quat qz = AngleAxis(r.z, vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 359.9995f) w = 0.0f;
    return w;
}
}  // namespace

vec3 ToEulerDegrees(quat q) {
    // Decompose R = Ry * Rx * Rz. Row/column picks follow from multiplying the three matrices out.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(ToGlm(q)));
    // m[col][row] in GLM.
    const float sinX = -m[2][1];
    float x, y, z;
    if (std::fabs(sinX) < 0.99999f) {
        x = std::asin(Clamp(sinX, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold z into y.
        x = sinX > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(Degrees(x)), Wrap360(Degrees(y)), Wrap360(Degrees(z))};
}

}  // namespace engine::math
