#include "engine/physics/RoundBoxAlgorithm.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

namespace engine::physics_detail {

namespace {

bool IsRound(const btCollisionShape* s) {
    return s->getShapeType() == SPHERE_SHAPE_PROXYTYPE || s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
}

// The round shape as a segment (its axis, in world space) and a radius.
struct Segment {
    btVector3 a, b;
    btScalar radius = 0;
};

Segment SegmentOf(const btCollisionObjectWrapper* w) {
    const btTransform& t = w->getWorldTransform();
    const btCollisionShape* s = w->getCollisionShape();
    if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const auto* sphere = static_cast<const btSphereShape*>(s);
        return {t.getOrigin(), t.getOrigin(), sphere->getRadius()};
    }
    const auto* capsule = static_cast<const btCapsuleShape*>(s);
    btVector3 axis(0, 0, 0);
    axis[capsule->getUpAxis()] = capsule->getHalfHeight();
    return {t * -axis, t * axis, capsule->getRadius()};
}

// Nearest point of the box (half extents e, centred at the origin) to p, and whether p is inside.
btVector3 NearestInBox(const btVector3& p, const btVector3& e) {
    return {std::clamp(p.x(), -e.x(), e.x()), std::clamp(p.y(), -e.y(), e.y()), std::clamp(p.z(), -e.z(), e.z())};
}

struct Contact {
    btVector3 normal;    // from the box towards the round shape, box frame
    btVector3 onBox;     // box frame
    btScalar distance;   // of the round surface from the box; negative when they overlap
};

Contact ContactAt(const btVector3& p, const btVector3& e, btScalar radius) {
    const btVector3 q = NearestInBox(p, e);
    const btVector3 d = p - q;
    const btScalar len = d.length();
    if (len > 1e-6f) return {d / len, q, len - radius};
    // The axis point is inside the box: out through the nearest face.
    int axis = 0;
    btScalar room = e.x() - std::fabs(p.x());
    for (int i = 1; i < 3; ++i)
        if (e[i] - std::fabs(p[i]) < room) {
            room = e[i] - std::fabs(p[i]);
            axis = i;
        }
    btVector3 n(0, 0, 0);
    n[axis] = p[axis] >= 0 ? 1.0f : -1.0f;
    btVector3 onFace = p;
    onFace[axis] = n[axis] * e[axis];
    return {n, onFace, -room - radius};
}

btScalar DistanceToBox(const btVector3& p, const btVector3& e) {
    const btVector3 q = NearestInBox(p, e);
    const btScalar outside = (p - q).length();
    if (outside > 0) return outside;
    return -std::min({e.x() - std::fabs(p.x()), e.y() - std::fabs(p.y()), e.z() - std::fabs(p.z())});
}

}  // namespace

RoundBoxAlgorithm::RoundBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                     const btCollisionObjectWrapper* body1)
    : btActivatingCollisionAlgorithm(ci, body0, body1) {
    _manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
}

RoundBoxAlgorithm::~RoundBoxAlgorithm() {
    if (_manifold) m_dispatcher->releaseManifold(_manifold);
}

void RoundBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         const btDispatcherInfo&, btManifoldResult* result) {
    if (!_manifold) return;
    const bool roundFirst = IsRound(body0->getCollisionShape());
    const btCollisionObjectWrapper* roundWrap = roundFirst ? body0 : body1;
    const btCollisionObjectWrapper* boxWrap = roundFirst ? body1 : body0;
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const btVector3 e = box->getHalfExtentsWithMargin();
    const btTransform& boxPose = boxWrap->getWorldTransform();
    const btTransform toBox = boxPose.inverse();
    const Segment seg = SegmentOf(roundWrap);
    const btVector3 a = toBox * seg.a, b = toBox * seg.b;

    result->setPersistentManifold(_manifold);
    const btScalar reach = _manifold->getContactBreakingThreshold();
    auto report = [&](const btVector3& p) {
        const Contact c = ContactAt(p, e, seg.radius);
        if (c.distance > reach) return;
        const btVector3 normal = boxPose.getBasis() * c.normal;
        const btVector3 onBox = boxPose * c.onBox;
        // The result wants the normal on its second body and the point on that body's surface.
        if (roundFirst) result->addContactPoint(normal, onBox, c.distance);
        else result->addContactPoint(-normal, onBox + normal * c.distance, c.distance);
    };

    // Along the axis the distance to the box is convex: a ternary search finds its least point.
    btScalar lo = 0, hi = 1;
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
        const btScalar m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (DistanceToBox(a.lerp(b, m1), e) <= DistanceToBox(a.lerp(b, m2), e)) hi = m2;
        else lo = m1;
    }
    const btScalar t = 0.5f * (lo + hi);
    report(a.lerp(b, t));
    // A capsule lying along a face touches it along its length: its ends keep it from rocking.
    if (!(a == b)) {
        if (t > 0.05f) report(a);
        if (t < 0.95f) report(b);
    }
    result->refreshContactPoints();
}

btCollisionAlgorithm* RoundBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                               const btCollisionObjectWrapper* body0,
                                                                               const btCollisionObjectWrapper* body1) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RoundBoxAlgorithm));
    return new (memory) RoundBoxAlgorithm(ci, body0, body1);
}

void RoundBoxAlgorithm::Register(btCollisionDispatcher& dispatcher) {
    static CreateFunc create;
    for (int round : {int(SPHERE_SHAPE_PROXYTYPE), int(CAPSULE_SHAPE_PROXYTYPE)}) {
        dispatcher.registerCollisionCreateFunc(round, BOX_SHAPE_PROXYTYPE, &create);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, round, &create);
    }
}

}  // namespace engine::physics_detail
