/*
 * Places the camera on a circle around its follow target and aims it. Each update turns the angle,
 * moves the transform, aims from the new position and then copies the result into _state, which
 * the brain reads through state(). Another order would aim from, or publish, last frame's
 * placement.
 */
#include "engine/camrig/OrbitalCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

void AxisState::Describe(Schema<AxisState>& s) {
    s.Field("value", &AxisState::value);
    s.Field("maxSpeed", &AxisState::maxSpeed);
    s.Field("inputAxisValue", &AxisState::inputAxisValue);
    s.Field("invertInput", &AxisState::invertInput);
}

void AxisState::Update(float deltaTime) {
    // NaN or infinite input counts as zero, because a bad number once added to value would stay
    // there on later frames.
    const float input = std::isfinite(inputAxisValue) ? math::Clamp(inputAxisValue, -1.0f, 1.0f) : 0.0f;
    const float speed = std::isfinite(maxSpeed) ? maxSpeed : 0.0f;
    value += (invertInput ? -input : input) * speed * deltaTime;
    value = std::fmod(value, 360.0f);
    // At value 10, input −1, speed 300 and a 0.1 second step the sum is −20; fmod keeps the sign,
    // so adding 360 gives 340.
    if (value < 0.0f) value += 360.0f;
}

void OrbitalCamera::Describe(Schema<OrbitalCamera>& s) {
    s.Base<VirtualCamera>();
    s.Field("xAxis", &OrbitalCamera::xAxis);
}
REGISTER_COMPONENT(OrbitalCamera);

vec3 OrbitalCamera::DesiredPosition() const {
    const Transform* target = follow.Get();
    if (!target) return transform()->position();
    const quat around = math::AngleAxis(math::Radians(xAxis.value), vec3(0, 1, 0));
    return target->position() + around * followOffset;
}

void OrbitalCamera::UpdateCameraState(float deltaTime) {
    xAxis.Update(deltaTime);
    // Orbiting is the point of this camera: its position is never damped, or the circle would lag
    // into a spiral.
    if (follow) transform()->SetPosition(DesiredPosition());
    Transform* aimAt = lookAt ? lookAt.Get() : follow.Get();
    Transform* t = transform();
    if (aimAt) {
        const vec3 to = aimAt->position() - t->position();
        // Camera and target in the same place give no direction, so the old rotation stays.
        if (math::Dot(to, to) > 1e-8f) t->LookAt(aimAt->position());
    }
    _state.position = t->position();
    _state.rotation = t->rotation();
    _state.fieldOfView = lens.fieldOfView;
    _state.hasLookAt = aimAt != nullptr;
    if (aimAt) _state.lookAtPoint = aimAt->position();
    _snap = false;
}

}  // namespace engine
