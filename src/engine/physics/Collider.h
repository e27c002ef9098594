#pragma once
// Colliders: box, sphere, capsule and convex mesh. Centre and size are in the object's local space
// and scale with its transform. A non-trigger collider on an object with a Rigidbody, or below one,
// is part of that body; any other is static and follows its transform wherever the transform (or a
// parent, such as a moving level root) moves. Only the transforms that changed are synced.
// Triggers are found by queries and never push or stop anything.
//
// Fields may be changed at any time; the next physics step rebuilds what changed. Bad sizes (negative,
// zero, not finite) are clamped with one warning per collider.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

template <typename T> struct Schema;
class Rigidbody;

namespace physics_detail { struct ColliderEntry; class PhysicsWorldImpl; }

class Collider : public Behaviour {
public:
    ~Collider() override;
    static void Describe(Schema<Collider>& s);

    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0.0f;

    // World-space axis-aligned box around the collider, from its transform as it stands now.
    ColliderBounds bounds() const;
    // The Rigidbody on this object or the nearest parent that has one.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // World box of this collider's shape under a local-to-world matrix.
    virtual ColliderBounds BoundsUnder(const mat4& localToWorld) const = 0;

protected:
    Collider();
    // Warns once per collider about a bad value.
    void WarnOnce(const std::string& what) const;

private:
    friend class physics_detail::PhysicsWorldImpl;
    physics_detail::ColliderEntry* _entry = nullptr;
    // While disabled: its entry, Bullet shape and object kept for the next enable (a pooled piece
    // handed out again re-enters the world without building anything).
    physics_detail::ColliderEntry* _parked = nullptr;
    mutable bool _warned = false;
};

}  // namespace engine

// The kinds of collider, one header each; including this header brings them all.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
