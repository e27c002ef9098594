#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/RoundBoxAlgorithm.h"

namespace engine::physics_detail {

namespace {

constexpr int kKindBody = 1;
constexpr int kKindCollider = 2;
// The engine's fixed step; one Bullet step of exactly this length per engine step.
float StepLength() {
    const float dt = Time::fixedDeltaTime;
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.02f;
}
const vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

btVector3 Bt(vec3 v) { return {v.x, v.y, v.z}; }
vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(quat q) { return {q.x, q.y, q.z, q.w}; }
quat Glm(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }

// What a collider's shape was built from; a difference means the shape must be rebuilt.
struct ShapeKey {
    int kind = 0;
    std::array<float, 7> values{};
    std::vector<vec3> points;  // the mesh collider's own list, as it was
    std::vector<vec3> hull;    // its hull points (centre and size applied)
    vec3 scale{1.0f};
    bool operator==(const ShapeKey&) const = default;
};

}  // namespace

struct BodyEntry;

struct ColliderEntry {
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    std::uint64_t seq = 0;
    ShapeKey key;
    vec3 center{0.0f};                 // local centre, scaled, as built
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // standalone (static or trigger) only
    BodyEntry* body = nullptr;          // set while part of a body's compound
    bool inWorld = false;
    bool needsPlace = true;
    Transform* parentSeen = nullptr;    // a new parent may bring the collider under another body
    btTransform local = btTransform::getIdentity();  // in its body's frame, while part of one
    bool trigger = false;
    int layer = 0;
    float friction = 0.6f, bounciness = 0.0f;
    std::size_t index = 0;  // in the world's list
    // A solid standalone collider is a kinematic body: moved through its transform (a level brought
    // to the player), it gets the velocity of that move for the step, so what stands on it is
    // carried and launched as by a real moving surface instead of being pushed out of it.
    btTransform stepPose = btTransform::getIdentity();  // where it stood at the last step
    bool movedSinceStep = false;
    bool hasVelocity = false;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    std::uint64_t seq = 0;
    std::vector<ColliderEntry*> children;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    btVector3 unitInertia{1, 1, 1};  // local inertia per unit of mass
    vec3 scale{1.0f};
    std::uint64_t writtenVersion = 0;
    bool rebuild = true;
    bool inWorld = false;
    bool kinematic = false;
    bool inContact = false;
    int layer = 0;
    std::size_t index = 0;
};

struct TrackRecord {
    std::vector<ColliderEntry*> colliders;
    BodyEntry* body = nullptr;
};

// Pairs only where a moving body meets something solid, and only on layers that collide. Static
// colliders meeting each other (a level full of them, moved every frame) never make a pair.
struct LayerFilter : btOverlapFilterCallback {
    const std::array<std::uint32_t, 32>* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a || !b) return false;
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
        const int la = a->getUserIndex2(), lb = b->getUserIndex2();
        return ((*matrix)[static_cast<std::size_t>(la)] >> lb) & 1u;
    }
};

class PhysicsWorldImpl {
public:
    PhysicsWorldImpl() {
        matrix.fill(0xFFFFFFFFu);
        filter.matrix = &matrix;
        Fresh();
    }

    // A new Bullet world-> Done whenever the world has emptied (a scene left), so that a scene
    // played twice in one process meets the same broadphase and pair order as in a new process.
    void Fresh() {
        parts.reset();
        parts = std::make_unique<BulletParts>();
        world = &parts->world;
        dispatcher = &parts->dispatcher;
        broadphase = &parts->broadphase;
        world->getPairCache()->setOverlapFilterCallback(&filter);
        RoundBoxAlgorithm::Register(*dispatcher);
        world->setGravity(btVector3(0, 0, 0));  // each body gets its own gravity every step
        world->setForceUpdateAllAabbs(false);   // moved static colliders are updated one by one
        world->getSolverInfo().m_numIterations = 10;
        // A moving level moves hundreds of static colliders every frame. Pairs are then found in one
        // tree-against-tree pass per step instead of one tree query per moved collider, and boxes
        // stretched along their motion are re-inserted only every few frames.
        broadphase->m_deferedcollide = false;
        broadphase->m_prediction = 5.0f;
    }

    void FreshIfEmpty() {
        if (colliders.empty() && bodies.empty() && used) Fresh();
        used = true;
    }

    ~PhysicsWorldImpl() {
        for (auto& b : bodies)
            if (b->inWorld) world->removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->inWorld) world->removeCollisionObject(c->object.get());
    }

    // ---------------------------------------------------------------- registration

    void AddCollider(Collider* c) {
        if (c->_entry) return;
        FreshIfEmpty();
        auto owned = std::make_unique<ColliderEntry>();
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

    // dying: called from a destructor, when the transform may already be gone.
    void RemoveCollider(Collider* c, bool dying = false) {
        ColliderEntry* e = c->_entry;
        if (!e) return;
        c->_entry = nullptr;
        if (e->body) Detach(e);
        if (e->inWorld) world->removeCollisionObject(e->object.get());
        e->inWorld = false;
        if (e->movedSinceStep) movedSolids.erase(std::remove(movedSolids.begin(), movedSolids.end(), e), movedSolids.end());
        if (e->hasVelocity) movingSolids.erase(std::remove(movingSolids.begin(), movingSolids.end(), e), movingSolids.end());
        if (auto it = records.find(e->transform); it != records.end()) {
            auto& list = it->second.colliders;
            list.erase(std::remove(list.begin(), list.end(), e), list.end());
            ForgetIfEmpty(it, dying);
        }
        EraseFrom(colliders, e);
    }

    void AddBody(Rigidbody* rb) {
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

    void RemoveBody(Rigidbody* rb, bool dying = false) {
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

    // ---------------------------------------------------------------- sync

    // Brings Bullet up to date. A full pass also looks at every collider's fields (sizes, trigger
    // flag, layer); steps do one, queries only the cheap part (structure and moved transforms).
    void Sync(bool full) {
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

    void ScanFields() {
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

    void ResolveStructure() {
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

    // The nearest enabled body on this object or one of its parents.
    BodyEntry* BodyAbove(Transform* t) const {
        for (; t; t = t->parent())
            if (auto it = records.find(t); it != records.end() && it->second.body) return it->second.body;
        return nullptr;
    }

    // Placement of a collider in its body's frame (its centre included).
    btTransform LocalInBody(const ColliderEntry& e, const BodyEntry& b) const {
        if (e.transform == b.transform) return btTransform(btQuaternion::getIdentity(), Bt(e.center));
        return PoseOf(b.transform).inverse() * ColliderPose(e);
    }

    static bool Near(const btTransform& a, const btTransform& b) {
        return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
               std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
    }

    void Detach(ColliderEntry* e) {
        BodyEntry* b = e->body;
        auto& list = b->children;
        list.erase(std::remove(list.begin(), list.end(), e), list.end());
        b->rebuild = true;
        e->body = nullptr;
        structureDirty = true;
    }

    // ---------------------------------------------------------------- shapes

    static float SafeMaterial(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

    static vec3 SafeScale(const Transform* t) {
        vec3 s = glm::abs(t->lossyScale());
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(s[i]) || s[i] < 1e-4f) s[i] = 1e-4f;
        return s;
    }

    static int KindOf(const Collider* c) {
        if (dynamic_cast<const BoxCollider*>(c)) return 1;
        if (dynamic_cast<const SphereCollider*>(c)) return 2;
        if (dynamic_cast<const CapsuleCollider*>(c)) return 3;
        if (dynamic_cast<const MeshCollider*>(c)) return 4;
        return 0;
    }

    // The collider's shape fields, made safe, without allocating (this runs for every collider
    // every step).
    static std::array<float, 7> KeyValues(const Collider& c, int kind) {
        std::array<float, 7> v{};
        switch (kind) {
            case 1: {
                const auto& box = static_cast<const BoxCollider&>(c);
                const vec3 sz = box.SafeSize();
                v = {box.center.x, box.center.y, box.center.z, sz.x, sz.y, sz.z, 0};
                break;
            }
            case 2: {
                const auto& sphere = static_cast<const SphereCollider&>(c);
                v = {sphere.center.x, sphere.center.y, sphere.center.z, sphere.SafeRadius(), 0, 0, 0};
                break;
            }
            case 3: {
                const auto& cap = static_cast<const CapsuleCollider&>(c);
                v = {cap.center.x, cap.center.y, cap.center.z, cap.SafeRadius(), cap.SafeHeight(), float(cap.SafeDirection()), 0};
                break;
            }
            case 4: {
                const auto& mesh = static_cast<const MeshCollider&>(c);
                v = {mesh.center.x, mesh.center.y, mesh.center.z, mesh.size.x, mesh.size.y, mesh.size.z,
                     float(int(mesh.shape)) + (mesh.convex ? 0.0f : 0.5f)};
                break;
            }
            default: break;
        }
        for (float& f : v)
            if (!std::isfinite(f)) f = 0.0f;
        return v;
    }

    static bool KeyMatches(const ColliderEntry& e) {
        if (KeyValues(*e.collider, e.key.kind) != e.key.values) return false;
        if (e.key.kind == 4) return static_cast<const MeshCollider*>(e.collider)->points == e.key.points;
        return true;
    }

    static ShapeKey MakeKey(const Collider& c, int kind) {
        ShapeKey k;
        k.kind = kind;
        k.scale = SafeScale(c.transform());
        k.values = KeyValues(c, kind);
        if (kind == 4) {
            k.points = static_cast<const MeshCollider&>(c).points;
            k.hull = static_cast<const MeshCollider&>(c).HullPoints();
        }
        return k;
    }

    // Shape in the collider's own frame (its centre at the origin), scaled by the transform.
    static std::unique_ptr<btCollisionShape> BuildShape(const ShapeKey& k, vec3& centerOut) {
        const vec3 s = k.scale;
        centerOut = vec3(k.values[0], k.values[1], k.values[2]) * s;
        switch (k.kind) {
            case 1: {
                const vec3 half = vec3(k.values[3], k.values[4], k.values[5]) * s * 0.5f;
                return std::make_unique<btBoxShape>(Bt(glm::max(half, vec3(5e-4f))));
            }
            case 2: {
                const float r = k.values[3] * std::max({s.x, s.y, s.z});
                return std::make_unique<btSphereShape>(std::max(r, 1e-4f));
            }
            case 3: {
                const int dir = int(k.values[5]);
                const int a = (dir + 1) % 3, b = (dir + 2) % 3;
                const float r = std::max(k.values[3] * std::max(s[a], s[b]), 1e-4f);
                const float h = std::max(k.values[4] * s[dir], 2.0f * r);
                const float cyl = h - 2.0f * r;
                if (cyl <= 1e-5f) return std::make_unique<btSphereShape>(r);
                if (dir == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
                if (dir == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
                return std::make_unique<btCapsuleShape>(r, cyl);
            }
            case 4: {
                if (k.hull.empty()) return nullptr;
                auto hull = std::make_unique<btConvexHullShape>();
                for (const vec3& p : k.hull) hull->addPoint(Bt(p * s - centerOut), false);
                hull->recalcLocalAabb();
                // The default margin would make a hull look 4 cm larger than its points to queries.
                hull->setMargin(0.005f);
                return hull;
            }
            default: return nullptr;
        }
    }

    static btTransform PoseOf(const Transform* t) {
        return btTransform(Bt(t->rotation()), Bt(t->position()));
    }

    btTransform ColliderPose(const ColliderEntry& e) const {
        const Transform* t = e.collider->transform();
        btTransform pose = PoseOf(t);
        return pose * btTransform(btQuaternion::getIdentity(), Bt(e.center));
    }

    void BuildStandalone(ColliderEntry& e) {
        Collider* c = e.collider;
        e.parentSeen = e.transform->parent();
        e.key = MakeKey(*c, e.key.kind);
        e.shape = BuildShape(e.key, e.center);
        e.layer = std::clamp(c->gameObject()->layer, 0, 31);
        if (!e.shape) {
            c->WarnOnce("has no usable shape (a convex mesh needs points that span a volume); it is left out of physics");
            return;
        }
        // Triggers stay plain objects; solids are kinematic bodies, so that a move can give them a velocity.
        const bool wantBody = !e.trigger;
        if (!e.object || (btRigidBody::upcast(e.object.get()) != nullptr) != wantBody) {
            if (wantBody) e.object = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, e.shape.get()));
            else e.object = std::make_unique<btCollisionObject>();
        }
        btCollisionObject* o = e.object.get();
        o->setCollisionShape(e.shape.get());
        int flags = wantBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        o->setUserIndex(kKindCollider);
        o->setUserIndex2(e.layer);
        o->setUserPointer(&e);
        e.friction = c->friction;
        e.bounciness = c->bounciness;
        o->setFriction(SafeMaterial(c->friction));
        o->setRestitution(SafeMaterial(c->bounciness));
        o->setWorldTransform(ColliderPose(e));
        e.stepPose = o->getWorldTransform();
        SetSolidVelocity(e, btVector3(0, 0, 0), btVector3(0, 0, 0));
        // Not active: the world does not refresh its box every step; moves do it one by one.
        o->forceActivationState(ISLAND_SLEEPING);
        world->addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        e.inWorld = true;
    }

    // A collider on a child object of a body moved against the body (or its scale changed).
    void MoveInBody(ColliderEntry& e) {
        BodyEntry& b = *e.body;
        if (!b.inWorld || b.rebuild) return;
        if (!(SafeScale(e.transform) == e.key.scale)) {
            b.rebuild = true;
            structureDirty = true;
            return;
        }
        const btTransform local = LocalInBody(e, b);
        if (Near(local, e.local)) return;
        e.local = local;
        const auto it = std::find(b.children.begin(), b.children.end(), &e);
        b.compound->updateChildTransform(int(it - b.children.begin()), local, true);
        world->updateSingleAabb(b.body.get());
    }

    void PlaceStandalone(ColliderEntry& e) {
        if (!(SafeScale(e.collider->transform()) == e.key.scale)) {
            world->removeCollisionObject(e.object.get());
            e.inWorld = false;
            BuildStandalone(e);
            return;
        }
        e.object->setWorldTransform(ColliderPose(e));
        world->updateSingleAabb(e.object.get());
        if (!e.trigger && !e.movedSinceStep) {
            e.movedSinceStep = true;
            movedSolids.push_back(&e);
        }
    }

    void SetSolidVelocity(ColliderEntry& e, const btVector3& linear, const btVector3& angular) {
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

    // Velocities of the solids moved since the last step: the move over one step's length. A jump
    // of more than kTeleport in one step is a placement (a pooled piece handed out), not a motion.
    void UpdateSolidVelocities(float step) {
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

    void RebuildBody(BodyEntry& b) {
        b.rebuild = false;
        Rigidbody* rb = b.rb;
        Transform* t = rb->transform();
        if (b.inWorld) {
            world->removeRigidBody(b.body.get());
            b.inWorld = false;
        }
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
            b.unitInertia = btVector3(0.1f, 0.1f, 0.1f);
        } else {
            shape->calculateLocalInertia(1.0f, b.unitInertia);
        }
        b.kinematic = rb->isKinematic;
        b.layer = std::clamp(rb->gameObject()->layer, 0, 31);
        const btTransform pose = PoseOf(t);
        if (!b.motion) b.motion = std::make_unique<btDefaultMotionState>(pose);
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
        b.writtenVersion = t->worldVersion();
    }

    void Teleport(BodyEntry& b) {
        Transform* t = b.rb->transform();
        if (!(SafeScale(t) == b.scale)) {
            RebuildBody(b);
            return;
        }
        const btTransform pose = PoseOf(t);
        btRigidBody* body = b.body.get();
        body->setWorldTransform(pose);
        b.motion->setWorldTransform(pose);
        // A kinematic body keeps its last placement as the start of its move, so bodies it meets
        // see its speed; a dynamic one is simply put there.
        if (!b.kinematic) body->setInterpolationWorldTransform(pose);
        world->updateSingleAabb(body);
        b.writtenVersion = t->worldVersion();
    }

    // ---------------------------------------------------------------- stepping

    void Step() {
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
                w = (rb->_angularVelocity + Glm(spin)) * std::max(0.0f, 1.0f - angularDrag * kStep);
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
            rb->_velocity = Glm(body->getLinearVelocity());
            rb->_angularVelocity = rb->freezeRotation ? vec3(0.0f) : Glm(body->getAngularVelocity());
            Transform* t = rb->transform();
            const vec3 position = Glm(pose.getOrigin());
            if (math::IsFinite(position)) {
                if (rb->freezeRotation) t->SetPosition(position);
                else t->SetPositionAndRotation(position, glm::normalize(Glm(pose.getRotation())));
            }
            b.writtenVersion = t->worldVersion();
        }
    }

    // ---------------------------------------------------------------- queries

    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const {
        if (o->getUserIndex() == kKindCollider) return static_cast<ColliderEntry*>(o->getUserPointer())->collider;
        if (o->getUserIndex() == kKindBody) {
            const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
            if (childIndex >= 0 && childIndex < int(b->children.size())) return b->children[std::size_t(childIndex)]->collider;
            if (b->children.size() == 1) return b->children.front()->collider;
        }
        return nullptr;
    }

    static bool InMask(const Collider* c, unsigned mask) {
        return (mask >> std::clamp(c->gameObject()->layer, 0, 31)) & 1u;
    }

    static std::uint64_t SeqOf(const Collider* c) { return c->_entry ? c->_entry->seq : ~0ull; }

    void OverlapSphere(vec3 centre, float radius, int mask, std::vector<Collider*>& out) {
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

    void RaycastAll(vec3 origin, vec3 direction, float maxDistance, int mask, std::vector<RaycastHit>& out) {
        out.clear();
        const float len = glm::length(direction);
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
                hit.normal = glm::normalize(Glm(n));
                hit.distance = float(r.m_hitFraction) * length;
                hit.point = Glm(from.lerp(to, r.m_hitFraction));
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

    // ---------------------------------------------------------------- helpers

    // Pairs already made were filtered by the old matrix: bodies re-enter the world to be refiltered.
    void MatrixChanged() {
        for (auto& b : bodies) b->rebuild = true;
        structureDirty = true;
    }

    void ForgetIfEmpty(std::unordered_map<Transform*, TrackRecord>::iterator it, bool dying) {
        if (it->second.colliders.empty() && !it->second.body) {
            if (!dying) it->first->SetTracked(false);
            records.erase(it);
        }
    }

    template <typename E>
    void EraseFrom(std::vector<std::unique_ptr<E>>& list, E* e) {
        const std::size_t i = e->index;
        if (i + 1 != list.size()) {
            std::swap(list[i], list.back());
            list[i]->index = i;
        }
        list.pop_back();
    }

    struct BulletParts {
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher{&config};
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    };
    std::unique_ptr<BulletParts> parts;
    btDiscreteDynamicsWorld* world = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    bool used = false;
    LayerFilter filter;
    std::array<std::uint32_t, 32> matrix{};
    vec3 gravity = kDefaultGravity;
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::unordered_map<Transform*, TrackRecord> records;  // looked up, never iterated
    std::vector<Transform*> changed;
    std::vector<ColliderEntry*> movedSolids;   // solids re-placed since the last step
    std::vector<ColliderEntry*> movingSolids;  // solids with a velocity for the coming step
    std::uint64_t nextSeq = 1;
    bool structureDirty = false;
    long steps = 0;
};

}  // namespace engine::physics_detail

namespace engine {

using physics_detail::PhysicsWorldImpl;

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<PhysicsWorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components dying in static destruction at exit may still unregister.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

void PhysicsWorld::PhysicsStep() { _impl->Step(); }
void PhysicsWorld::AddCollider(Collider* c) { _impl->AddCollider(c); }
void PhysicsWorld::RemoveCollider(Collider* c, bool dying) { _impl->RemoveCollider(c, dying); }
void PhysicsWorld::AddBody(Rigidbody* b) { _impl->AddBody(b); }
void PhysicsWorld::RemoveBody(Rigidbody* b, bool dying) { _impl->RemoveBody(b, dying); }
std::size_t PhysicsWorld::colliderCount() const { return _impl->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return _impl->bodies.size(); }
long PhysicsWorld::stepCount() const { return _impl->steps; }

void PhysicsWorld::ResetSettings() {
    auto& impl = Get().impl();
    impl.gravity = physics_detail::kDefaultGravity;
    impl.matrix.fill(0xFFFFFFFFu);
    impl.MatrixChanged();
}

void PhysicsWorld::LoadSettings(const json& doc, const std::string& file) {
    const std::string where = "content/" + file;
    if (!doc.is_object()) throw ContentError(where + ": expected an object with \"gravity\" and \"ignoreLayerCollisions\", got " + DescribeJson(doc));
    vec3 g = physics_detail::kDefaultGravity;
    if (doc.contains("gravity")) {
        const json& j = doc["gravity"];
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
            throw ContentError(where + ": field \"gravity\": expected three numbers, got " + DescribeJson(j));
        g = vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    }
    std::array<std::uint32_t, 32> matrix;
    matrix.fill(0xFFFFFFFFu);
    if (doc.contains("ignoreLayerCollisions")) {
        const json& list = doc["ignoreLayerCollisions"];
        if (!list.is_array()) throw ContentError(where + ": field \"ignoreLayerCollisions\": expected a list of layer-name pairs, got " + DescribeJson(list));
        for (const json& pair : list) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                throw ContentError(where + ": field \"ignoreLayerCollisions\": expected a pair of layer names, got " + DescribeJson(pair));
            const int a = LayerMask::NameToLayer(pair[0].get<std::string>());
            const int b = LayerMask::NameToLayer(pair[1].get<std::string>());
            if (a < 0 || b < 0)
                throw ContentError(where + ": field \"ignoreLayerCollisions\": no layer named \"" +
                                   pair[a < 0 ? 0 : 1].get<std::string>() + "\" in content/layers.json");
            matrix[std::size_t(a)] &= ~(1u << b);
            matrix[std::size_t(b)] &= ~(1u << a);
        }
    }
    // Only a whole, valid file replaces the settings.
    auto& impl = Get().impl();
    impl.gravity = g;
    impl.matrix = matrix;
    impl.MatrixChanged();
}

void PhysicsWorld::Install() {
    ResetSettings();
    if (Assets::Exists("physics.json")) LoadSettings(Assets::ReadJson("physics.json"), "physics.json");
    World::Get().AddSystem(&Get());
}

// ---------------------------------------------------------------- Physics

vec3 Physics::gravity() { return PhysicsWorld::Get().impl().gravity; }

void Physics::SetGravity(vec3 value) {
    if (!math::IsFinite(value)) {
        Log::Warning("Physics.gravity: refused a gravity that is not a finite vector; it stays as it was");
        return;
    }
    PhysicsWorld::Get().impl().gravity = value;
}

std::vector<Collider*> Physics::OverlapSphere(vec3 position, float radius, int layerMask) {
    std::vector<Collider*> out;
    OverlapSphere(position, radius, out, layerMask);
    return out;
}

void Physics::OverlapSphere(vec3 position, float radius, std::vector<Collider*>& results, int layerMask) {
    PhysicsWorld::Get().impl().OverlapSphere(position, radius, layerMask, results);
}

std::vector<RaycastHit> Physics::RaycastAll(vec3 origin, vec3 direction, float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    RaycastAll(origin, direction, out, maxDistance, layerMask);
    return out;
}

void Physics::RaycastAll(vec3 origin, vec3 direction, std::vector<RaycastHit>& results, float maxDistance, int layerMask) {
    PhysicsWorld::Get().impl().RaycastAll(origin, direction, maxDistance, layerMask, results);
}

bool Physics::Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    // Queries run on the main thread and call nothing back: one buffer serves them all.
    static std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, hits, maxDistance, layerMask);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics.IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    auto& m = PhysicsWorld::Get().impl().matrix;
    if (ignore) {
        m[std::size_t(a)] &= ~(1u << b);
        m[std::size_t(b)] &= ~(1u << a);
    } else {
        m[std::size_t(a)] |= 1u << b;
        m[std::size_t(b)] |= 1u << a;
    }
    PhysicsWorld::Get().impl().MatrixChanged();
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !((PhysicsWorld::Get().impl().matrix[std::size_t(a)] >> b) & 1u);
}

int Physics::GetLayerCollisionMask(int layer) {
    if (layer < 0 || layer > 31) return 0;
    return static_cast<int>(PhysicsWorld::Get().impl().matrix[std::size_t(layer)]);
}

void Physics::SyncTransforms() { PhysicsWorld::Get().impl().Sync(true); }

// ---------------------------------------------------------------- ColliderBounds

bool ColliderBounds::Contains(vec3 p) const {
    const vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool ColliderBounds::Intersects(const ColliderBounds& o) const {
    const vec3 d = glm::abs(o.center - center);
    const vec3 e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

void ColliderBounds::Encapsulate(vec3 p) {
    const vec3 lo = glm::min(min(), p), hi = glm::max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

}  // namespace engine

REGISTER_SERVICE(physics, "physics", 20, [](const engine::ServiceContext&) { engine::PhysicsWorld::Install(); },
                 [] { engine::World::Get().RemoveSystem(&engine::PhysicsWorld::Get()); });
