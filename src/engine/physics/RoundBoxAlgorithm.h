#pragma once
// Contacts of round shapes (spheres, capsules) against boxes, computed exactly in the box's frame.
// Bullet's general convex test (GJK and EPA) loses precision when one shape is far larger than
// the other: a capsule on a ground box thousands of units long bounced up to two units and sank
// through it. Here the capsule's axis is searched for the point nearest the box (the distance is
// convex along it), which is as exact on a 6,000-unit box as on a small one.
// Inside the physics backend only; registered on the dispatcher of every new Bullet world.
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

namespace engine::physics_detail {

class RoundBoxAlgorithm : public btActivatingCollisionAlgorithm {
public:
    RoundBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                      const btCollisionObjectWrapper* body1);
    ~RoundBoxAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1.0f;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (_manifold) manifolds.push_back(_manifold);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

    // Puts the algorithm in charge of sphere–box and capsule–box pairs, both ways round.
    static void Register(btCollisionDispatcher& dispatcher);

private:
    btPersistentManifold* _manifold = nullptr;
};

}  // namespace engine::physics_detail
