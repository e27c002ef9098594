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
    mutable bool _warned = false;
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    static void Describe(Schema<BoxCollider>& s);
    vec3 center{0.0f};
    vec3 size{1.0f};
    ColliderBounds BoundsUnder(const mat4& localToWorld) const override;
    vec3 SafeSize() const;  // |size|, each axis at least 0.001
};

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    static void Describe(Schema<SphereCollider>& s);
    vec3 center{0.0f};
    float radius = 0.5f;
    ColliderBounds BoundsUnder(const mat4& localToWorld) const override;
    float SafeRadius() const;  // |radius|, at least 0.001
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    static void Describe(Schema<CapsuleCollider>& s);
    vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included; below 2 × radius it is a sphere
    int direction = 1;    // axis of the height: 0 = x, 1 = y, 2 = z
    ColliderBounds BoundsUnder(const mat4& localToWorld) const override;
    float SafeRadius() const;
    float SafeHeight() const;  // at least 2 × SafeRadius()
    int SafeDirection() const;
};

// Built-in outlines, each filling the unit cube around the centre before `size` scales it.
enum class MeshColliderShape {
    Points = 0,  // the `points` list
    Ramp = 1,    // rises from the bottom at −z to the top at +z, vertical face at +z
    Wedge = 2,   // a roof: ridge along z at the top, sloping down to both x sides
};

class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    static void Describe(Schema<MeshCollider>& s);
    // Always treated as convex (the hull of the points); false is refused with a warning.
    bool convex = true;
    MeshColliderShape shape = MeshColliderShape::Points;
    std::vector<vec3> points;  // local points when shape is Points
    vec3 center{0.0f};
    vec3 size{1.0f};
    ColliderBounds BoundsUnder(const mat4& localToWorld) const override;
    // The hull's points in local space (centre and size applied); empty when unusable.
    std::vector<vec3> HullPoints() const;
};

}  // namespace engine
