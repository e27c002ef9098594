#pragma once
// The engine system that owns the physics world: it steps Bullet once per fixed step (0.02 s, no
// substeps, so results do not depend on the frame rate or the machine) and writes body placements
// back to their transforms. The service installer registers it with the World; tests without the
// app call PhysicsWorld::Install() themselves.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/System.h"

namespace engine {

class Collider;
class Rigidbody;
namespace physics_detail { class PhysicsWorldImpl; }

class PhysicsWorld : public System {
public:
    static PhysicsWorld& Get();

    // Registers the system with the World and reads content/physics.json (gravity and layer pairs
    // that never collide) when it exists. Throws ContentError on a bad file.
    static void Install();
    // Back to defaults: gravity (0, −9.81, 0), every layer colliding with every layer.
    static void ResetSettings();
    // Reads the settings from a JSON document of the content/physics.json format.
    static void LoadSettings(JsonView document, const std::string& fileNameForErrors);

    void PhysicsStep() override;
    void KeepRoom() override;
    // Builds the scene's collider shapes at its load instead of in its first frame.
    void SceneActivated() override;

    // Components register themselves while enabled in an active object.
    void AddCollider(Collider* collider);
    // dying: from the component's destructor (its transform may be gone already).
    void RemoveCollider(Collider* collider, bool dying = false);
    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body, bool dying = false);

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    long stepCount() const;
    // Collider shapes built so far: a scene's load builds those of its colliders, pooled ones too.
    long shapeBuildCount() const;

    physics_detail::PhysicsWorldImpl& impl() { return *_impl; }

private:
    PhysicsWorld();
    ~PhysicsWorld() override;
    std::unique_ptr<physics_detail::PhysicsWorldImpl> _impl;
};

}  // namespace engine
