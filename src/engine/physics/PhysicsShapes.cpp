/*
 * Turns colliders and rigid bodies into Bullet objects and places them in the world. A collider's
 * fields and scale are first copied into a ShapeKey, and the shape is built from that key alone,
 * so comparing keys tells whether a shape is still good. The entry then enters the world by itself
 * through BuildStandalone, or as a child of a body's compound through RebuildBody. Later moves
 * shift the existing object through PlaceStandalone, MoveInBody or Teleport, and a changed scale
 * leads back to building, because scale is baked into the shapes.
 */
#include "engine/physics/PhysicsWorldImpl.h"

// Shapes and bodies: what each collider kind becomes in Bullet, and where it is placed.
namespace engine::physics_detail {

// NaN and infinity become 0, and so does a negative value; there is no upper limit, so 3 stays 3.
float PhysicsWorldImpl::SafeMaterial(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

vec3 PhysicsWorldImpl::SafeScale(const Transform* t) {
    vec3 s = math::Abs(t->lossyScale());
    // A scale of (-2, 0, 1) comes out as (2, 0.0001, 1): mirroring is dropped and no axis is flat.
    // Finite results also matter to the callers' equality tests, since a NaN never equals itself
    // and would force a rebuild on every sync.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s[i]) || s[i] < 1e-4f) s[i] = 1e-4f;
    return s;
}

ColliderKind PhysicsWorldImpl::KindOf(const Collider* c) {
    if (dynamic_cast<const BoxCollider*>(c)) return ColliderKind::Box;
    if (dynamic_cast<const SphereCollider*>(c)) return ColliderKind::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(c)) return ColliderKind::Capsule;
    if (dynamic_cast<const MeshCollider*>(c)) return ColliderKind::Mesh;
    return ColliderKind::None;
}

// Slots 0 to 2 hold the unscaled centre and the rest depend on the kind. BuildShape reads them
// back by index, so both must change together.
std::array<float, 7> PhysicsWorldImpl::KeyValues(const Collider& c, ColliderKind kind) {
    std::array<float, 7> v{};
    switch (kind) {
        case ColliderKind::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            const vec3 sz = box.SafeSize();
            v = {box.center.x, box.center.y, box.center.z, sz.x, sz.y, sz.z, 0};
            break;
        }
        case ColliderKind::Sphere: {
            const auto& sphere = static_cast<const SphereCollider&>(c);
            v = {sphere.center.x, sphere.center.y, sphere.center.z, sphere.SafeRadius(), 0, 0, 0};
            break;
        }
        case ColliderKind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            v = {cap.center.x, cap.center.y, cap.center.z, cap.SafeRadius(), cap.SafeHeight(), float(cap.SafeDirection()), 0};
            break;
        }
        case ColliderKind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(c);
            // Two settings share the last slot: shape value 2 gives 2.0 when convex and 2.5 when
            // not, so changing either one changes the key.
            v = {mesh.center.x, mesh.center.y, mesh.center.z, mesh.size.x, mesh.size.y, mesh.size.z,
                 float(int(mesh.shape)) + (mesh.convex ? 0.0f : 0.5f)};
            break;
        }
        default: break;
    }
    // A NaN left here would make KeyMatches fail every time, even for an untouched collider.
    for (float& f : v)
        if (!std::isfinite(f)) f = 0.0f;
    return v;
}

// Scale is not compared here; callers that care about it test SafeScale against the key
// themselves.
bool PhysicsWorldImpl::KeyMatches(const ColliderEntry& e) {
    if (KeyValues(*e.collider, e.key.kind) != e.key.values) return false;
    if (e.key.kind == ColliderKind::Mesh) return static_cast<const MeshCollider*>(e.collider)->points == e.key.points;
    return true;
}

ShapeKey PhysicsWorldImpl::MakeKey(const Collider& c, ColliderKind kind) {
    ShapeKey k;
    k.kind = kind;
    k.scale = SafeScale(c.transform());
    k.values = KeyValues(c, kind);
    if (kind == ColliderKind::Mesh) {
        // The points are kept only for KeyMatches to compare; BuildShape works from the hull.
        k.points = static_cast<const MeshCollider&>(c).points;
        k.hull = static_cast<const MeshCollider&>(c).HullPoints();
    }
    return k;
}

std::unique_ptr<btCollisionShape> PhysicsWorldImpl::BuildShape(const ShapeKey& k, vec3& centerOut) {
    ++shapesBuilt;
    const vec3 s = k.scale;
    // The offset is scaled but not rotated; ColliderPose applies the rotation. It is set even when
    // no shape is returned.
    centerOut = vec3(k.values[0], k.values[1], k.values[2]) * s;
    switch (k.kind) {
        case ColliderKind::Box: {
            const vec3 half = vec3(k.values[3], k.values[4], k.values[5]) * s * 0.5f;
            return std::make_unique<btBoxShape>(Bt(math::Max(half, vec3(5e-4f))));
        }
        case ColliderKind::Sphere: {
            // A Bullet sphere cannot be stretched, so the largest axis wins: radius 0.5 under
            // scale (1, 3, 2) becomes 1.5.
            const float r = k.values[3] * std::max({s.x, s.y, s.z});
            return std::make_unique<btSphereShape>(std::max(r, 1e-4f));
        }
        case ColliderKind::Capsule: {
            const int dir = int(k.values[5]);
            // The two axes across the capsule; for dir 1 they are 2 and 0. The larger of their
            // scales widens the radius.
            const int a = (dir + 1) % 3, b = (dir + 2) % 3;
            const float r = std::max(k.values[3] * std::max(s[a], s[b]), 1e-4f);
            // Height includes both caps, while Bullet wants only the straight part. With radius
            // 0.5, height 2, dir 1 and scale (1, 2, 1), h is 4 and cyl is 3. Raising h to at least
            // the diameter keeps cyl from going negative; with no straight part left, a sphere
            // does.
            const float h = std::max(k.values[4] * s[dir], 2.0f * r);
            const float cyl = h - 2.0f * r;
            if (cyl <= 1e-5f) return std::make_unique<btSphereShape>(r);
            if (dir == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (dir == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
        case ColliderKind::Mesh: {
            if (k.hull.empty()) return nullptr;
            auto hull = std::make_unique<btConvexHullShape>();
            // Points are stored relative to the centre because ColliderPose adds it back. Passing
            // false skips the bounds update for each point, so the single recalculation after the
            // loop is required.
            for (const vec3& p : k.hull) hull->addPoint(Bt(p * s - centerOut), false);
            hull->recalcLocalAabb();
            // The default margin would make a hull look 4 cm larger than its points to queries.
            hull->setMargin(0.005f);
            return hull;
        }
        default: return nullptr;
    }
}

btTransform PhysicsWorldImpl::PoseOf(const Transform* t) {
    return btTransform(Bt(t->rotation()), Bt(t->position()));
}

// Needs e.center from BuildShape. The offset turns with the object: centre (1, 0, 0) on an object
// at (5, 0, 0) given a half turn about y lands at (4, 0, 0).
btTransform PhysicsWorldImpl::ColliderPose(const ColliderEntry& e) const {
    const Transform* t = e.collider->transform();
    btTransform pose = PoseOf(t);
    return pose * btTransform(btQuaternion::getIdentity(), Bt(e.center));
}

void PhysicsWorldImpl::FitObject(ColliderEntry& e, bool wantBody) {
    // An object of the right sort is kept, so a collider coming back from parking need not
    // allocate one. Replacing it destroys the old one, which must therefore be out of the world
    // already.
    if (e.object && (btRigidBody::upcast(e.object.get()) != nullptr) == wantBody) return;
    if (wantBody) e.object = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, e.shape.get()));
    else e.object = std::make_unique<btCollisionObject>();
}

// The entry must be out of the world, with its kind and trigger flag already set. Without a shape
// it stays out.
void PhysicsWorldImpl::BuildStandalone(ColliderEntry& e) {
    Collider* c = e.collider;
    e.parentSeen = e.transform->parent();
    // Compared in place first: a key made only to find it equal would copy a mesh's points.
    if (!e.shape || !(SafeScale(c->transform()) == e.key.scale) || !KeyMatches(e)) {
        e.key = MakeKey(*c, e.key.kind);
        // The old shape goes first, so that the new one can take its memory.
        e.shape.reset();
        e.shape = BuildShape(e.key, e.center);
    }
    e.layer = std::clamp(c->gameObject()->layer, 0, 31);
    if (!e.shape) {
        c->WarnOnce("has no usable shape (a convex mesh needs points that span a volume); it is left out of physics");
        return;
    }
    // Triggers stay plain objects; solids are kinematic bodies, so that a move can give them a velocity.
    const bool wantBody = !e.trigger;
    FitObject(e, wantBody);
    btCollisionObject* o = e.object.get();
    o->setCollisionShape(e.shape.get());
    int flags = wantBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setUserIndex(kKindCollider);
    o->setUserIndex2(e.layer);
    o->setUserPointer(&e);
    // The raw values are remembered, not the cleaned ones, because ScanFields compares them with
    // the collider's fields directly.
    e.friction = c->friction;
    e.bounciness = c->bounciness;
    o->setFriction(SafeMaterial(c->friction));
    o->setRestitution(SafeMaterial(c->bounciness));
    o->setWorldTransform(ColliderPose(e));
    // The next move is measured from here, so being placed gives a solid no speed; the zero
    // velocity also takes it off movingSolids.
    e.stepPose = o->getWorldTransform();
    SetSolidVelocity(e, btVector3(0, 0, 0), btVector3(0, 0, 0));
    // Not active: the world does not refresh its box every step; moves do it one by one.
    o->forceActivationState(ISLAND_SLEEPING);
    world->addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    e.inWorld = true;
}

void PhysicsWorldImpl::MoveInBody(ColliderEntry& e) {
    BodyEntry& b = *e.body;
    if (!b.inWorld || b.rebuild) return;
    if (!(SafeScale(e.transform) == e.key.scale)) {
        // A child's scale cannot be changed by moving it, so the body is only marked; Sync
        // resolves the structure after its loop over moved transforms.
        b.rebuild = true;
        structureDirty = true;
        return;
    }
    const btTransform local = LocalInBody(e, b);
    // When body and child move together the local pose stays the same, and the compound is left
    // alone.
    if (Near(local, e.local)) return;
    e.local = local;
    // The list position is also the compound's child index. Adding or detaching a child marks the
    // body for rebuild, and the early return above keeps stale indices from being used.
    const auto it = std::find(b.children.begin(), b.children.end(), &e);
    b.compound->updateChildTransform(int(it - b.children.begin()), local, true);
    world->updateSingleAabb(b.body.get());
}

void PhysicsWorldImpl::PlaceStandalone(ColliderEntry& e) {
    if (!(SafeScale(e.collider->transform()) == e.key.scale)) {
        world->removeCollisionObject(e.object.get());
        e.inWorld = false;
        BuildStandalone(e);
        return;
    }
    e.object->setWorldTransform(ColliderPose(e));
    world->updateSingleAabb(e.object.get());
    // The flag keeps a solid from being listed twice when it moves several times between steps;
    // UpdateSolidVelocities clears it.
    if (!e.trigger && !e.movedSinceStep) {
        e.movedSinceStep = true;
        movedSolids.push_back(&e);
    }
}

void PhysicsWorldImpl::RebuildBody(BodyEntry& b) {
    b.rebuild = false;
    Rigidbody* rb = b.rb;
    Transform* t = rb->transform();
    if (b.inWorld) {
        world->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    // Registration order makes the result independent of the order of attaching. It must be
    // settled before the compound is filled, and the first child also supplies the body's friction
    // and bounciness.
    std::sort(b.children.begin(), b.children.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->seq < y->seq; });
    b.scale = SafeScale(t);
    b.compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
    bool anyShape = false;
    for (ColliderEntry* e : b.children) {
        e->key = MakeKey(*e->collider, e->key.kind);
        e->shape = BuildShape(e->key, e->center);
        e->trigger = false;
        e->layer = std::clamp(e->collider->gameObject()->layer, 0, 31);
        if (!e->shape) {
            e->collider->WarnOnce("has no usable shape; it is left out of its body");
            e->shape = std::make_unique<btEmptyShape>();  // keeps child indices in step with the list
        } else {
            anyShape = true;
        }
        e->local = LocalInBody(*e, b);
        e->parentSeen = e->transform->parent();
        b.compound->addChildShape(e->local, e->shape.get());
    }
    btCollisionShape* shape = b.compound.get();
    // One collider at the body's origin needs no compound around it.
    if (anyShape && b.children.size() == 1 && b.children.front()->transform == t && b.children.front()->center == vec3(0.0f))
        shape = b.children.front()->shape.get();
    if (!anyShape) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
        // With no shape to derive inertia from, a small fixed value still lets the body turn under
        // angular impulses.
        b.unitInertia = btVector3(0.1f, 0.1f, 0.1f);
    } else {
        // Inertia grows linearly with mass, so it is computed for mass 1 and multiplied later;
        // Step can then follow a changed mass without asking the shape again.
        shape->calculateLocalInertia(1.0f, b.unitInertia);
    }
    b.kinematic = rb->isKinematic;
    b.layer = std::clamp(rb->gameObject()->layer, 0, 31);
    const btTransform pose = PoseOf(t);
    if (!b.motion) b.motion = std::make_unique<btDefaultMotionState>(pose);
    // Bullet's body constructor takes its starting pose from the motion state, and a reused one
    // still holds the old pose.
    b.motion->setWorldTransform(pose);
    const float mass = b.kinematic ? 0.0f : rb->SafeMass();
    btRigidBody::btRigidBodyConstructionInfo info(mass, b.motion.get(), shape, b.unitInertia * mass);
    info.m_friction = b.children.empty() ? 0.6f : SafeMaterial(b.children.front()->collider->friction);
    info.m_restitution = b.children.empty() ? 0.0f : SafeMaterial(b.children.front()->collider->bounciness);
    info.m_linearDamping = 0;  // drag is applied by us, with the engine's meaning
    info.m_angularDamping = 0;
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody* body = b.body.get();
    body->setUserIndex(kKindBody);
    body->setUserIndex2(b.layer);
    body->setUserPointer(&b);
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);  // gravity is set per body, every step
    int flags = body->getCollisionFlags();
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!anyShape) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    // Bodies never sleep: a sleeping body would ignore a level moving away under it, and the
    // few bodies of a run cost little awake.
    body->forceActivationState(DISABLE_DEACTIVATION);
    const int group = b.kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
    world->addRigidBody(body, group, btBroadphaseProxy::AllFilter);
    body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    // Records this placement as known, so that Sync does not take it for an outside move and
    // teleport the body.
    b.writtenVersion = t->worldVersion();
}

void PhysicsWorldImpl::Teleport(BodyEntry& b) {
    Transform* t = b.rb->transform();
    if (!(SafeScale(t) == b.scale)) {
        RebuildBody(b);
        return;
    }
    const btTransform pose = PoseOf(t);
    btRigidBody* body = b.body.get();
    body->setWorldTransform(pose);
    // Bullet reads a kinematic body's pose from its motion state during the step, so without this
    // the body would jump back.
    b.motion->setWorldTransform(pose);
    // A kinematic body keeps its last placement as the start of its move, so bodies it meets
    // see its speed; a dynamic one is simply put there.
    if (!b.kinematic) body->setInterpolationWorldTransform(pose);
    world->updateSingleAabb(body);
    b.writtenVersion = t->worldVersion();
}

}  // namespace engine::physics_detail
