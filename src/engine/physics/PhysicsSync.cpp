#include "engine/physics/PhysicsWorldImpl.h"

// Registration, syncing moved transforms and changed fields into Bullet (with the velocities of moved solids), and the fixed step.
namespace engine::physics_detail {

void PhysicsWorldImpl::AddCollider(Collider* c) {
    if (c->_entry) return;
    FreshIfEmpty();
    std::unique_ptr<ColliderEntry> owned = Unpark(c);
    ColliderEntry* e = owned.get();
    e->collider = c;
    e->seq = nextSeq++;
    e->index = colliders.size();
    colliders.push_back(std::move(owned));
    c->_entry = e;
    Transform* t = c->transform();
    e->transform = t;
    e->key.kind = KindOf(c);
    records[t].colliders.push_back(e);
    t->SetTracked(true);
    structureDirty = true;
}

std::unique_ptr<ColliderEntry> PhysicsWorldImpl::Unpark(Collider* c) {
    ColliderEntry* p = c->_parked;
    if (!p) return std::make_unique<ColliderEntry>();
    c->_parked = nullptr;
    std::unique_ptr<ColliderEntry> owned = std::move(parked[p->index]);
    EraseFrom(parked, p);
    // Everything as a new entry has it, but what the shape was built from and the Bullet parts:
    // BuildStandalone keeps them while the key still matches.
    ColliderEntry fresh;
    fresh.key = std::move(p->key);
    fresh.center = p->center;
    fresh.shape = std::move(p->shape);
    fresh.object = std::move(p->object);
    *p = std::move(fresh);
    return owned;
}

void PhysicsWorldImpl::ParkAhead(Collider* c) {
    if (c->_entry || c->gameObject()->activeInHierarchy() || c->gameObject()->GetComponentInParent<Rigidbody>()) return;
    // A pooled piece was active for a moment as it was made, so most are parked already, but
    // without the shape that only a sync would have built.
    ColliderEntry* e = c->_parked;
    if (!e) {
        auto owned = std::make_unique<ColliderEntry>();
        e = owned.get();
        e->collider = c;
        e->transform = c->transform();
        e->index = parked.size();
        parked.push_back(std::move(owned));
        c->_parked = e;
    }
    BuildAhead(*e);
    records[e->transform].colliders.reserve(2);
}

void PhysicsWorldImpl::BuildAhead(ColliderEntry& e) {
    Collider* c = e.collider;
    if (!e.shape) {
        e.key = MakeKey(*c, KindOf(c));
        e.shape = BuildShape(e.key, e.center);
    }
    if (!e.shape) return;  // reported when it enters the world, as before
    FitObject(e, !c->isTrigger);
}

void PhysicsWorldImpl::ParkAllAhead(bool onlyNewObjects) {
    // Objects are kept in the order they were made, and ids only grow: those made since the last
    // walk are the list's tail. A walk over every component of every object is what costs here.
    const auto& objects = World::Get().allObjects();
    std::size_t from = objects.size();
    if (onlyNewObjects)
        while (from > 0 && objects[from - 1]->GetInstanceID() > parkedThrough) --from;
    else from = 0;
    for (std::size_t i = from; i < objects.size(); ++i)
        for (const auto& component : objects[i]->components())
            if (auto* c = dynamic_cast<Collider*>(component.get())) ParkAhead(c);
    if (!objects.empty()) parkedThrough = std::max(parkedThrough, objects.back()->GetInstanceID());
}

void PhysicsWorldImpl::SceneActivated() {
    // The scene's colliders came in with its activation and wait for the first step or query to
    // be placed in the world; that placement keeps a shape and Bullet object whose key still
    // matches, so it only adds them. Pooled pieces are parked now as well; the first frame's
    // KeepRoom parks only what the scene's Starts made.
    for (auto& owned : colliders) {
        ColliderEntry& e = *owned;
        if (!e.inWorld && !e.body && !e.collider->gameObject()->GetComponentInParent<Rigidbody>()) BuildAhead(e);
    }
    ParkAllAhead(false);
}

void PhysicsWorldImpl::KeepRoom() {
    ParkAllAhead(true);
    // Every collider in the world has two nodes of the broadphase's tree, made as it comes in and
    // freed as it leaves. A scratch tree as large as the parked ones leaves that many nodes kept,
    // so the most pieces ever out at once never take new ones from the heap.
    {
        // Boxes along a line, put in by bit-reversed place, keep the tree shallow: equal boxes or
        // ones in order would make every insertion walk a chain as long as the tree.
        btDbvt scratch;
        std::uint32_t bits = 0;
        while ((std::size_t{1} << bits) < parked.size()) ++bits;
        for (std::uint32_t i = 0; i < (1u << bits); ++i) {
            std::uint32_t place = 0;
            for (std::uint32_t b = 0; b < bits; ++b) place |= ((i >> b) & 1u) << (bits - 1 - b);
            if (place >= parked.size()) continue;
            scratch.insert(btDbvtVolume::FromCR(btVector3(btScalar(place) * 4, 0, 0), 1), nullptr);
        }
    }
    const std::size_t all = colliders.size() + parked.size();
    records.reserve(records.size() + all / 8 + 16);
    colliders.reserve(all + all / 8 + 16);
    parked.reserve(all + all / 8 + 16);
    movedSolids.reserve(all);
    movingSolids.reserve(all);
    changed.reserve(all);
    Transform::KeepRoomForTracked(all);
    bodies.reserve(bodies.size() + 16);
    for (auto& b : bodies) b->children.reserve(b->children.size() + 2);
    if (parts) {
        world->getCollisionObjectArray().reserve(int(all + bodies.size() + 16));
        // A step solves every moving body with the solids it touches: a few dozen contacts at most.
        parts->solver.KeepRoom(int(bodies.size()) + 16, 64);
    }
}

void PhysicsWorldImpl::RemoveCollider(Collider* c, bool dying) {
    ColliderEntry* e = c->_entry;
    if (!e) {
        if (ColliderEntry* p = c->_parked; p && dying) {
            c->_parked = nullptr;
            if (auto it = records.find(p->transform); it != records.end()) ForgetIfEmpty(it, true);
            std::unique_ptr<ColliderEntry> gone = std::move(parked[p->index]);
            EraseFrom(parked, p);
        }
        return;
    }
    c->_entry = nullptr;
    if (e->body) Detach(e);
    if (e->inWorld) world->removeCollisionObject(e->object.get());
    e->inWorld = false;
    if (e->movedSinceStep) movedSolids.erase(std::remove(movedSolids.begin(), movedSolids.end(), e), movedSolids.end());
    if (e->hasVelocity) movingSolids.erase(std::remove(movingSolids.begin(), movingSolids.end(), e), movingSolids.end());
    if (auto it = records.find(e->transform); it != records.end()) {
        auto& list = it->second.colliders;
        list.erase(std::remove(list.begin(), list.end(), e), list.end());
        // A parked collider's record stays (untracked) so that its return does not allocate one.
        if (dying) ForgetIfEmpty(it, true);
        else if (list.empty() && !it->second.body) it->first->SetTracked(false);
    }
    std::unique_ptr<ColliderEntry> owned = std::move(colliders[e->index]);
    EraseFrom(colliders, e);
    if (dying) return;
    e->index = parked.size();
    parked.push_back(std::move(owned));
    c->_parked = e;
}

void PhysicsWorldImpl::AddBody(Rigidbody* rb) {
    if (rb->_entry) return;
    FreshIfEmpty();
    auto owned = std::make_unique<BodyEntry>();
    BodyEntry* b = owned.get();
    b->rb = rb;
    b->seq = nextSeq++;
    b->index = bodies.size();
    bodies.push_back(std::move(owned));
    rb->_entry = b;
    Transform* t = rb->transform();
    b->transform = t;
    TrackRecord& rec = records[t];
    rec.body = b;
    // Colliders on this object and below it become part of the body.
    for (auto& e : colliders)
        if (e->transform->IsChildOf(t)) e->needsPlace = true;
    t->SetTracked(true);
    structureDirty = true;
}

void PhysicsWorldImpl::RemoveBody(Rigidbody* rb, bool dying) {
    BodyEntry* b = rb->_entry;
    if (!b) return;
    rb->_entry = nullptr;
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->inWorld = false;
    for (ColliderEntry* e : b->children) {
        e->body = nullptr;
        e->needsPlace = true;  // stays as a static collider where the body left it
    }
    b->children.clear();
    if (auto it = records.find(b->transform); it != records.end()) {
        if (it->second.body == b) it->second.body = nullptr;
        for (ColliderEntry* e : it->second.colliders) e->needsPlace = true;
        ForgetIfEmpty(it, dying);
    }
    structureDirty = true;
    EraseFrom(bodies, b);
}

void PhysicsWorldImpl::Sync(bool full) {
    if (full) ScanFields();
    if (structureDirty) ResolveStructure();
    Transform::TakeChangedTracked(changed);
    for (Transform* t : changed) {
        if (!t) continue;
        // Reading the placement also brings every stale parent up to date, which keeps the
        // change tracking of transforms below them working.
        (void)t->localToWorldMatrix();
        auto it = records.find(t);
        if (it == records.end()) continue;
        TrackRecord& rec = it->second;
        if (rec.body && rec.body->inWorld && t->worldVersion() != rec.body->writtenVersion) Teleport(*rec.body);
        for (ColliderEntry* e : rec.colliders) {
            if (e->transform->parent() != e->parentSeen) {
                e->needsPlace = true;
                structureDirty = true;
            }
            if (e->inWorld) PlaceStandalone(*e);
            else if (e->body && e->transform != e->body->transform) MoveInBody(*e);
        }
    }
    if (structureDirty) ResolveStructure();
}

void PhysicsWorldImpl::ScanFields() {
    for (auto& owned : colliders) {
        ColliderEntry& e = *owned;
        Collider* c = e.collider;
        const int layer = std::clamp(c->gameObject()->layer, 0, 31);
        if (c->isTrigger != e.trigger) {
            e.needsPlace = true;
            structureDirty = true;
            continue;
        }
        if (!KeyMatches(e)) {
            if (e.body) e.body->rebuild = true;
            else e.needsPlace = true;
            structureDirty = true;
            continue;
        }
        if (layer != e.layer && !e.body) {
            e.needsPlace = true;
            structureDirty = true;
        }
        if (e.object && (c->friction != e.friction || c->bounciness != e.bounciness)) {
            e.friction = c->friction;
            e.bounciness = c->bounciness;
            e.object->setFriction(SafeMaterial(c->friction));
            e.object->setRestitution(SafeMaterial(c->bounciness));
        }
    }
    for (auto& owned : bodies) {
        BodyEntry& b = *owned;
        const int layer = std::clamp(b.rb->gameObject()->layer, 0, 31);
        if (layer != b.layer || b.rb->isKinematic != b.kinematic) {
            b.rebuild = true;
            structureDirty = true;
        }
    }
}

void PhysicsWorldImpl::ResolveStructure() {
    structureDirty = false;
    for (auto& owned : colliders) {
        ColliderEntry& e = *owned;
        if (!e.needsPlace) continue;
        e.needsPlace = false;
        BodyEntry* want = e.collider->isTrigger ? nullptr : BodyAbove(e.transform);
        e.parentSeen = e.transform->parent();
        if (e.body && e.body != want) Detach(&e);
        if (e.inWorld) {
            world->removeCollisionObject(e.object.get());
            e.inWorld = false;
        }
        e.trigger = e.collider->isTrigger;
        if (want) {
            if (!e.body) {
                e.body = want;
                want->children.push_back(&e);
            }
            want->rebuild = true;
        } else {
            BuildStandalone(e);
        }
    }
    for (auto& owned : bodies)
        if (owned->rebuild) RebuildBody(*owned);
}

BodyEntry* PhysicsWorldImpl::BodyAbove(Transform* t) const {
    for (; t; t = t->parent())
        if (auto it = records.find(t); it != records.end() && it->second.body) return it->second.body;
    return nullptr;
}

btTransform PhysicsWorldImpl::LocalInBody(const ColliderEntry& e, const BodyEntry& b) const {
    if (e.transform == b.transform) return btTransform(btQuaternion::getIdentity(), Bt(e.center));
    return PoseOf(b.transform).inverse() * ColliderPose(e);
}

bool PhysicsWorldImpl::Near(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

void PhysicsWorldImpl::Detach(ColliderEntry* e) {
    BodyEntry* b = e->body;
    auto& list = b->children;
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
    b->rebuild = true;
    e->body = nullptr;
    structureDirty = true;
}

void PhysicsWorldImpl::SetSolidVelocity(ColliderEntry& e, const btVector3& linear, const btVector3& angular) {
    btRigidBody* body = btRigidBody::upcast(e.object.get());
    if (body) {
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
    }
    const bool moving = body && (!linear.isZero() || !angular.isZero());
    if (moving && !e.hasVelocity) movingSolids.push_back(&e);
    else if (!moving && e.hasVelocity) movingSolids.erase(std::remove(movingSolids.begin(), movingSolids.end(), &e), movingSolids.end());
    e.hasVelocity = moving;
}

void PhysicsWorldImpl::UpdateSolidVelocities(float step) {
    static constexpr float kTeleport = 5.0f;
    for (std::size_t i = movingSolids.size(); i-- > 0;) {
        ColliderEntry* e = movingSolids[i];
        if (!e->movedSinceStep) SetSolidVelocity(*e, btVector3(0, 0, 0), btVector3(0, 0, 0));
    }
    for (ColliderEntry* e : movedSolids) {
        e->movedSinceStep = false;
        if (!e->inWorld) continue;
        const btTransform& now = e->object->getWorldTransform();
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(e->stepPose, now, step, linear, angular);
        if ((now.getOrigin() - e->stepPose.getOrigin()).length2() > kTeleport * kTeleport) linear = angular = btVector3(0, 0, 0);
        SetSolidVelocity(*e, linear, angular);
        e->stepPose = now;
    }
    movedSolids.clear();
}

void PhysicsWorldImpl::Step() {
    Sync(true);
    const float kStep = StepLength();
    UpdateSolidVelocities(kStep);
    const btVector3 g = Bt(gravity);
    for (auto& owned : bodies) {
        BodyEntry& b = *owned;
        if (!b.inWorld) continue;
        Rigidbody* rb = b.rb;
        btRigidBody* body = b.body.get();
        if (b.kinematic) {
            rb->_pendingAcceleration = vec3(0.0f);
            rb->_pendingAngularImpulse = vec3(0.0f);
            continue;
        }
        const float mass = rb->SafeMass();
        body->setMassProps(mass, b.unitInertia * mass);
        body->updateInertiaTensor();
        const btVector3 factor = rb->freezeRotation ? btVector3(0, 0, 0) : btVector3(1, 1, 1);
        body->setAngularFactor(factor);
        const float drag = std::isfinite(rb->drag) ? std::max(0.0f, rb->drag) : 0.0f;
        const float angularDrag = std::isfinite(rb->angularDrag) ? std::max(0.0f, rb->angularDrag) : 0.0f;
        vec3 v = rb->_velocity * std::max(0.0f, 1.0f - drag * kStep) + rb->_pendingAcceleration * kStep;
        vec3 w(0.0f);
        if (!rb->freezeRotation) {
            const btVector3 spin = body->getInvInertiaTensorWorld() * Bt(rb->_pendingAngularImpulse);
            w = (rb->_angularVelocity + FromBt(spin)) * std::max(0.0f, 1.0f - angularDrag * kStep);
        }
        if (!math::IsFinite(v)) v = vec3(0.0f);
        if (!math::IsFinite(w)) w = vec3(0.0f);
        rb->_pendingAcceleration = vec3(0.0f);
        rb->_pendingAngularImpulse = vec3(0.0f);
        body->setLinearVelocity(Bt(v));
        body->setAngularVelocity(Bt(w));
        body->setGravity(rb->useGravity ? g : btVector3(0, 0, 0));
        body->clearForces();
        b.inContact = false;
    }

    // One step of exactly 0.02 s: no accumulator, no substeps, no interpolation.
    world->stepSimulation(kStep, 0, kStep);
    ++steps;

    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
            if (o->getUserIndex() == kKindBody) static_cast<BodyEntry*>(o->getUserPointer())->inContact = true;
    }

    for (auto& owned : bodies) {
        BodyEntry& b = *owned;
        if (!b.inWorld || b.kinematic) continue;
        Rigidbody* rb = b.rb;
        btRigidBody* body = b.body.get();
        btTransform pose = body->getWorldTransform();
        // Bullet's integrator moves a free body by v·Δt after adding g·Δt to v, half a g·Δt² too
        // far each step (2 % over a second of fall). In free flight the exact step is used.
        if (!b.inContact && rb->useGravity) {
            pose.setOrigin(pose.getOrigin() - g * (0.5f * kStep * kStep));
            body->setWorldTransform(pose);
            body->setInterpolationWorldTransform(pose);
        }
        world->updateSingleAabb(body);
        rb->_velocity = FromBt(body->getLinearVelocity());
        rb->_angularVelocity = rb->freezeRotation ? vec3(0.0f) : FromBt(body->getAngularVelocity());
        Transform* t = rb->transform();
        const vec3 position = FromBt(pose.getOrigin());
        if (math::IsFinite(position)) {
            if (rb->freezeRotation) t->SetPosition(position);
            else t->SetPositionAndRotation(position, math::Normalize(FromBt(pose.getRotation())));
        }
        b.writtenVersion = t->worldVersion();
    }
}

void PhysicsWorldImpl::MatrixChanged() {
    for (auto& b : bodies) b->rebuild = true;
    structureDirty = true;
}

void PhysicsWorldImpl::ForgetIfEmpty(Records::iterator it, bool dying) {
    if (it->second.colliders.empty() && !it->second.body) {
        if (!dying) it->first->SetTracked(false);
        records.erase(it);
    }
}

}  // namespace engine::physics_detail
