#include "engine/physics/PhysicsWorldImpl.h"

// Sphere overlaps and all-hits rays, filtered by layer masks.
namespace engine::physics_detail {

Collider* PhysicsWorldImpl::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kKindCollider) return static_cast<ColliderEntry*>(o->getUserPointer())->collider;
    if (o->getUserIndex() == kKindBody) {
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < int(b->children.size())) return b->children[std::size_t(childIndex)]->collider;
        if (b->children.size() == 1) return b->children.front()->collider;
    }
    return nullptr;
}

bool PhysicsWorldImpl::InMask(const Collider* c, unsigned mask) {
    return (mask >> std::clamp(c->gameObject()->layer, 0, 31)) & 1u;
}

std::uint64_t PhysicsWorldImpl::SeqOf(const Collider* c) { return c->_entry ? c->_entry->seq : ~0ull; }

void PhysicsWorldImpl::OverlapSphere(vec3 centre, float radius, int mask, std::vector<Collider*>& out) {
    out.clear();
    if (!math::IsFinite(centre) || !std::isfinite(radius) || radius < 0.0f) {
        Log::Warning("Physics.OverlapSphere: refused a sphere with a bad centre or radius");
        return;
    }
    Sync(false);
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(centre)));

    struct Callback : btCollisionWorld::ContactResultCallback {
        const PhysicsWorldImpl* self = nullptr;
        const btCollisionObject* probe = nullptr;
        unsigned mask = 0;
        std::vector<Collider*>* out = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!o || o == probe) return false;
            // A body's colliders may sit on child objects with layers of their own: each hit
            // is checked against its collider's layer.
            if (o->getUserIndex() == kKindBody) return !static_cast<const BodyEntry*>(o->getUserPointer())->children.empty();
            return (mask >> o->getUserIndex2()) & 1u;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 1e-4f) return 0;
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
            if (Collider* c = self->ColliderOf(other->getCollisionObject(), other->m_index))
                if (InMask(c, mask) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    } cb;
    cb.self = this;
    cb.probe = &probe;
    cb.mask = static_cast<unsigned>(mask);
    cb.out = &out;
    world->contactTest(&probe, cb);
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return SeqOf(a) < SeqOf(b); });
}

void PhysicsWorldImpl::RaycastAll(vec3 origin, vec3 direction, float maxDistance, int mask, std::vector<RaycastHit>& out) {
    out.clear();
    const float len = math::Length(direction);
    if (!math::IsFinite(origin) || !math::IsFinite(direction) || !(len > 1e-8f) || std::isnan(maxDistance)) {
        Log::Warning("Physics.RaycastAll: refused a ray with a bad origin, direction or length");
        return;
    }
    if (maxDistance <= 0.0f) return;
    maxDistance = std::min(maxDistance, 1e5f);
    Sync(false);
    const vec3 dir = direction / len;
    const btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);

    struct Callback : btCollisionWorld::RayResultCallback {
        const PhysicsWorldImpl* self = nullptr;
        unsigned mask = 0;
        btVector3 from, to;
        float length = 0;
        std::vector<RaycastHit>* out = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!o) return false;
            // A body's colliders may sit on child objects with layers of their own: each hit
            // is checked against its collider's layer.
            if (o->getUserIndex() == kKindBody) return !static_cast<const BodyEntry*>(o->getUserPointer())->children.empty();
            return (mask >> o->getUserIndex2()) & 1u;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = self->ColliderOf(r.m_collisionObject, r.m_collisionObject->getUserIndex() == kKindBody ? child : -1);
            if (!c || !InMask(c, mask)) return m_closestHitFraction;
            RaycastHit hit;
            hit.collider = c;
            if (r.m_collisionObject->getUserIndex() == kKindBody)
                hit.rigidbody = static_cast<const BodyEntry*>(r.m_collisionObject->getUserPointer())->rb;
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            hit.normal = math::Normalize(FromBt(n));
            hit.distance = float(r.m_hitFraction) * length;
            hit.point = FromBt(from.lerp(to, r.m_hitFraction));
            out->push_back(hit);
            return m_closestHitFraction;  // keep going: every hit counts
        }
    } cb;
    cb.self = this;
    cb.mask = static_cast<unsigned>(mask);
    cb.from = from;
    cb.to = to;
    cb.length = maxDistance;
    cb.out = &out;
    world->rayTest(from, to, cb);
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return SeqOf(a.collider) < SeqOf(b.collider);
    });
}

}  // namespace engine::physics_detail
