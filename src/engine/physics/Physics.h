#pragma once
// The physics world as game code sees it: world gravity, the layer collision matrix and the two
// queries the game relies on (sphere overlap and all-hits ray). Bullet stays behind this header.
//
// Queries see colliders where their transforms stand right now, also when a transform (or a parent
// of it, such as a moving level root) moved earlier in the same frame. Triggers are found by both
// queries; they never push bodies.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

// Axis-aligned box in world space, as colliders report it (centre and half-extents). Named apart from
// the renderer's min/max Bounds so that both can be used in one file.
struct ColliderBounds {
    vec3 center{0.0f};
    vec3 extents{0.0f};  // half the size
    ColliderBounds() = default;
    ColliderBounds(vec3 c, vec3 sizeOfBox) : center(c), extents(sizeOfBox * 0.5f) {}
    vec3 size() const { return extents * 2.0f; }
    vec3 min() const { return center - extents; }
    vec3 max() const { return center + extents; }
    bool Contains(vec3 p) const;
    bool Intersects(const ColliderBounds& other) const;
    void Encapsulate(vec3 p);
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
    vec3 point{0.0f};
    vec3 normal{0.0f};
    float distance = 0.0f;
};

class Physics {
public:
    static constexpr int AllLayers = -1;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;

    // World gravity, applied to every body whose useGravity is set; (0, −9.81, 0) unless content or
    // code says otherwise. Changes take effect at the next physics step. A non-finite value is refused.
    static vec3 gravity();
    static void SetGravity(vec3 value);

    // Every enabled collider (solid or trigger) on a layer in layerMask that touches the sphere, each
    // once, in the order the colliders entered the world.
    static std::vector<Collider*> OverlapSphere(vec3 position, float radius, int layerMask = DefaultRaycastLayers);
    // The same into the caller's list (cleared first): a query made every frame into a kept list
    // allocates nothing once the list has grown.
    static void OverlapSphere(vec3 position, float radius, std::vector<Collider*>& results, int layerMask = DefaultRaycastLayers);
    // Every collider on a layer in layerMask crossed by the ray within maxDistance, nearest first.
    // A ray starting inside a collider does not hit that collider.
    static std::vector<RaycastHit> RaycastAll(vec3 origin, vec3 direction, float maxDistance = 1e5f,
                                              int layerMask = DefaultRaycastLayers);
    static void RaycastAll(vec3 origin, vec3 direction, std::vector<RaycastHit>& results, float maxDistance = 1e5f,
                           int layerMask = DefaultRaycastLayers);
    // The nearest of RaycastAll, if any.
    static bool Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance = 1e5f,
                        int layerMask = DefaultRaycastLayers);

    // Layer collision matrix: whether bodies on these two layers push each other (queries ignore it).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers that a body on this layer collides with, as a mask.
    static int GetLayerCollisionMask(int layer);

    // Brings the physics world up to date with transforms and component fields changed since the
    // last step. Steps and queries do this themselves; tools may call it explicitly.
    static void SyncTransforms();
};

}  // namespace engine
