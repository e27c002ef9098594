#pragma once
// A physics body on a scene object. The non-trigger colliders on the same object and on its child
// objects (down to another body) form its shape; without a collider it is a point mass that still
// falls and takes impulses. Its origin is the object's position (also the centre of mass).
//
// Velocity is read with velocity() and written whole with SetVelocity(v). The component keeps the
// body's state itself, so a velocity written between steps (or on a body that has not reached the
// physics world yet) is exactly what the next step starts from; bodies never fall asleep.
//
// The editor-set fields (mass, drag, useGravity, isKinematic, freezeRotation) may be changed at any
// time; the next step (or AddForce, for mass) uses the new values. Bad values are clamped with a
// warning: mass to [1e-7, 1e9], drag to ≥ 0.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

template <typename T> struct Schema;

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

namespace physics_detail { struct BodyEntry; class PhysicsWorldImpl; }

class Rigidbody : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;
    static void Describe(Schema<Rigidbody>& s);

    float mass = 1.0f;
    // Linear damping per step: v ← v · max(0, 1 − drag · Δt).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved by its transform only (no gravity, no velocity); pushes dynamic bodies it meets.
    bool isKinematic = false;
    bool freezeRotation = false;

    vec3 velocity() const { return _velocity; }
    void SetVelocity(vec3 v);
    vec3 angularVelocity() const { return _angularVelocity; }  // radians per second, world axes
    void SetAngularVelocity(vec3 w);

    // Impulse and VelocityChange act at once (velocity() shows them); Force and Acceleration act
    // over the next step. Always at the centre of mass: no turn.
    void AddForce(vec3 force, ForceMode mode = ForceMode::Force);
    // As AddForce, applied at a world point: the off-centre part turns the body unless its rotation
    // is frozen.
    void AddForceAtPosition(vec3 force, vec3 position, ForceMode mode = ForceMode::Force);

    // Where the physics world holds the body (the transform's placement after each step).
    vec3 position() const;
    quat rotation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::PhysicsWorldImpl;
    float SafeMass() const;
    vec3 _velocity{0.0f};
    vec3 _angularVelocity{0.0f};
    vec3 _pendingAcceleration{0.0f};   // Force/Acceleration for the next step, as Δv per second
    vec3 _pendingAngularImpulse{0.0f};  // r × J of off-centre impulses not yet turned into spin
    physics_detail::BodyEntry* _entry = nullptr;
    mutable bool _warnedMass = false;
};

}  // namespace engine
