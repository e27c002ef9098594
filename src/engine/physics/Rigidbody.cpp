/*
 * Keeps a body's velocity and its pending pushes in plain fields between physics steps, so
 * gameplay calls change numbers here and never touch Bullet. Impulses and velocity changes reach
 * the velocity at once, while forces and accelerations add up in a pending acceleration, and
 * off-centre pushes also add to a pending angular impulse. Enabling and disabling the component
 * adds it to and removes it from the physics world. Vectors that are not finite are refused with a
 * warning before they can spoil that state.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

DESCRIBE_ENUM(engine::ForceMode, {"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 5});

namespace engine {

namespace {
}  // namespace

Rigidbody::Rigidbody() { ReceiveFrameCalls(false, false, false); }

Rigidbody::~Rigidbody() {
    // Without an entry the world is not asked for, so destroying such a body cannot create it
    // through Get().
    if (_entry) PhysicsWorld::Get().RemoveBody(this, true);
}

void Rigidbody::Describe(Schema<Rigidbody>& s) {
    s.Field("mass", &Rigidbody::mass);
    s.Field("drag", &Rigidbody::drag);
    s.Field("angularDrag", &Rigidbody::angularDrag);
    s.Field("useGravity", &Rigidbody::useGravity);
    s.Field("isKinematic", &Rigidbody::isKinematic);
    s.Field("freezeRotation", &Rigidbody::freezeRotation);
}
REGISTER_COMPONENT(Rigidbody);

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(this); }

// Leaves the mass field as it is and warns once per component; later bad values are corrected
// silently.
float Rigidbody::SafeMass() const {
    if (std::isfinite(mass) && mass >= 1e-7f && mass <= 1e9f) return mass;
    if (!_warnedMass) {
        _warnedMass = true;
        Log::Warning("Rigidbody on \"" + (gameObject() ? gameObject()->name : std::string()) +
                     "\": mass must be between 1e-7 and 1e9; using the nearest allowed value");
    }
    // NaN and infinity have no nearest limit, so they become 1; a mass of 0 or -5 gives 1e-7, and
    // 2e9 gives 1e9.
    if (!std::isfinite(mass)) return 1.0f;
    return mass < 1e-7f ? 1e-7f : 1e9f;
}

void Rigidbody::SetVelocity(vec3 v) {
    if (!math::IsFinite(v)) {
        Log::Warning("Rigidbody on \"" + gameObject()->name + "\": refused a velocity that is not finite");
        return;
    }
    _velocity = v;
}

void Rigidbody::SetAngularVelocity(vec3 w) {
    if (!math::IsFinite(w)) {
        Log::Warning("Rigidbody on \"" + gameObject()->name + "\": refused an angular velocity that is not finite");
        return;
    }
    _angularVelocity = w;
}

void Rigidbody::AddForce(vec3 force, ForceMode mode) {
    if (!math::IsFinite(force)) {
        Log::Warning("Rigidbody on \"" + gameObject()->name + "\": refused a force that is not finite");
        return;
    }
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Impulse: _velocity += force / SafeMass(); break;
        case ForceMode::VelocityChange: _velocity += force; break;
        // With mass 2, a force of 10 adds 5 per second here, 0.1 over a 0.02 s step; as an Impulse
        // it adds 5 at once.
        case ForceMode::Force: _pendingAcceleration += force / SafeMass(); break;
        case ForceMode::Acceleration: _pendingAcceleration += force; break;
    }
}

void Rigidbody::AddForceAtPosition(vec3 force, vec3 position, ForceMode mode) {
    if (!math::IsFinite(force) || !math::IsFinite(position)) {
        Log::Warning("Rigidbody on \"" + gameObject()->name + "\": refused a force or position that is not finite");
        return;
    }
    if (isKinematic) return;
    AddForce(force, mode);
    // The turning part is kept as an angular impulse; the step divides it by the inertia.
    vec3 impulse = force;
    if (mode == ForceMode::Force) impulse = force * Time::fixedDeltaTime;
    else if (mode == ForceMode::Acceleration) impulse = force * SafeMass() * Time::fixedDeltaTime;
    else if (mode == ForceMode::VelocityChange) impulse = force * SafeMass();
    // The arm is taken from where the object stands at this call: arm (1, 0, 0) with impulse (0,
    // 0.2, 0) adds (0, 0, 0.2), and a push straight through the origin adds nothing.
    _pendingAngularImpulse += math::Cross(position - transform()->position(), impulse);
}

vec3 Rigidbody::position() const { return transform()->position(); }
quat Rigidbody::rotation() const { return transform()->rotation(); }

}  // namespace engine
