#pragma once
// The physics world's inside, private to this folder: the Bullet world, one entry per registered
// collider and body, and the steps that keep Bullet in line with the scene. Its work is split by
// concept: PhysicsShapes.cpp builds shapes and bodies, PhysicsSync.cpp registers components, syncs
// moved transforms and steps the world, PhysicsQueries.cpp answers overlap and ray queries, and
// PhysicsWorld.cpp is the facade the engine sees.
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
#include "engine/core/RecycledBlocks.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/RoundBoxAlgorithm.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::physics_detail {

// The collider kinds a shape is built for.
enum class ColliderKind { None = 0, Box = 1, Sphere = 2, Capsule = 3, Mesh = 4 };

constexpr int kKindBody = 1;
constexpr int kKindCollider = 2;
// The engine's fixed step; one Bullet step of exactly this length per engine step.
inline float StepLength() {
    const float dt = Time::fixedDeltaTime;
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.02f;
}
inline const vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

inline btVector3 Bt(vec3 v) { return {v.x, v.y, v.z}; }
inline vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(quat q) { return {q.x, q.y, q.z, q.w}; }
inline quat FromBt(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }

// What a collider's shape was built from; a difference means the shape must be rebuilt.
struct ShapeKey {
    ColliderKind kind = ColliderKind::None;
    std::array<float, 7> values{};
    std::vector<vec3> points;  // the mesh collider's own list, as it was
    std::vector<vec3> hull;    // its hull points (centre and size applied)
    vec3 scale{1.0f};
    bool operator==(const ShapeKey&) const = default;
};

struct BodyEntry;

struct ColliderEntry {
    // Entries come and go with pooled pieces and bodies: their memory is recycled.
    static void* operator new(std::size_t size) { return RecycledBlocks::Allocate(size); }
    static void operator delete(void* entry, std::size_t size) noexcept { RecycledBlocks::Release(entry, size); }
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
    static void* operator new(std::size_t size) { return RecycledBlocks::Allocate(size); }
    static void operator delete(void* entry, std::size_t size) noexcept { RecycledBlocks::Release(entry, size); }
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    std::uint64_t seq = 0;
    RecycledVector<ColliderEntry*> children;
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
    RecycledVector<ColliderEntry*> colliders;
    BodyEntry* body = nullptr;
};
using Records = std::unordered_map<Transform*, TrackRecord, std::hash<Transform*>, std::equal_to<Transform*>,
                                   RecycledAllocator<std::pair<Transform* const, TrackRecord>>>;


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
    PhysicsWorldImpl();

    // A new Bullet world-> Done whenever the world has emptied (a scene left), so that a scene
    // played twice in one process meets the same broadphase and pair order as in a new process.
    void Fresh();
    void FreshIfEmpty();
    ~PhysicsWorldImpl();

    // ---------------------------------------------------------------- registration
    void AddCollider(Collider* c);

    // dying: called from a destructor, when the transform may already be gone. Otherwise the entry
    // is parked with its shape and object for the collider's next enable.
    void RemoveCollider(Collider* c, bool dying = false);
    // A parked entry made ready for its collider again, or a new one.
    std::unique_ptr<ColliderEntry> Unpark(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb, bool dying = false);

    // ---------------------------------------------------------------- sync

    // Brings Bullet up to date. A full pass also looks at every collider's fields (sizes, trigger
    // flag, layer); steps do one, queries only the cheap part (structure and moved transforms).
    void Sync(bool full);
    void ScanFields();
    void ResolveStructure();

    // The nearest enabled body on this object or one of its parents.
    BodyEntry* BodyAbove(Transform* t) const;

    // Placement of a collider in its body's frame (its centre included).
    btTransform LocalInBody(const ColliderEntry& e, const BodyEntry& b) const;
    static bool Near(const btTransform& a, const btTransform& b);
    void Detach(ColliderEntry* e);

    // ---------------------------------------------------------------- shapes
    static float SafeMaterial(float v);
    static vec3 SafeScale(const Transform* t);
    static ColliderKind KindOf(const Collider* c);

    // The collider's shape fields, made safe, without allocating (this runs for every collider
    // every step).
    static std::array<float, 7> KeyValues(const Collider& c, ColliderKind kind);
    static bool KeyMatches(const ColliderEntry& e);
    static ShapeKey MakeKey(const Collider& c, ColliderKind kind);

    // Shape in the collider's own frame (its centre at the origin), scaled by the transform.
    std::unique_ptr<btCollisionShape> BuildShape(const ShapeKey& k, vec3& centerOut);
    static btTransform PoseOf(const Transform* t);
    btTransform ColliderPose(const ColliderEntry& e) const;
    // A kept Bullet object of the kind the collider needs now (a kinematic body, or a plain object
    // for a trigger), made anew only when it is missing or of the other kind.
    void FitObject(ColliderEntry& e, bool wantBody);
    void BuildStandalone(ColliderEntry& e);

    // A collider on a child object of a body moved against the body (or its scale changed).
    void MoveInBody(ColliderEntry& e);
    void PlaceStandalone(ColliderEntry& e);
    void SetSolidVelocity(ColliderEntry& e, const btVector3& linear, const btVector3& angular);

    // Velocities of the solids moved since the last step: the move over one step's length. A jump
    // of more than kTeleport in one step is a placement (a pooled piece handed out), not a motion.
    void UpdateSolidVelocities(float step);
    void RebuildBody(BodyEntry& b);
    void Teleport(BodyEntry& b);

    // ---------------------------------------------------------------- stepping
    void Step();

    // A collider on an object that is not active yet (a pooled piece) gets a parked entry with its
    // shape, Bullet object and record made now, so that its first entry into the world builds
    // nothing. Colliders under a body are left: the body's compound takes them as they come.
    void ParkAhead(Collider* c);
    // Parks the colliders of every object, or only of those made since the last call (a level's
    // first frame parks what its Starts made; the load parked the rest).
    void ParkAllAhead(bool onlyNewObjects);
    std::uint64_t parkedThrough = 0;  // the newest object's id at the last parking walk
    // The shape and Bullet object a collider's entry into the world needs, made ahead of it.
    void BuildAhead(ColliderEntry& e);
    // At a scene's load: every collider of the scene gets its shape and object, so that its
    // first frame only adds them to the world.
    void SceneActivated();
    void KeepRoom();

    // ---------------------------------------------------------------- queries
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
    static bool InMask(const Collider* c, unsigned mask);
    static std::uint64_t SeqOf(const Collider* c);
    void OverlapSphere(vec3 centre, float radius, int mask, std::vector<Collider*>& out);
    void RaycastAll(vec3 origin, vec3 direction, float maxDistance, int mask, std::vector<RaycastHit>& out);

    // ---------------------------------------------------------------- helpers

    // Pairs already made were filtered by the old matrix: bodies re-enter the world to be refiltered.
    void MatrixChanged();
    void ForgetIfEmpty(Records::iterator it, bool dying);
    template <typename E>
    void EraseFrom(std::vector<std::unique_ptr<E>>& list, E* e) {
        const std::size_t i = e->index;
        if (i + 1 != list.size()) {
            std::swap(list[i], list.back());
            list[i]->index = i;
        }
        list.pop_back();
    }
    // Bullet's default pools hold 4,096 contact manifolds and collision algorithms (about 4 MiB,
    // all touched when the pools are made); a game scene has a few dozen contacts at a time, and a
    // pool that runs out falls back to the heap with the same results.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    // Bullet's solver grows its scratch pools the first time a step has more bodies or contacts
    // than any before it; KeepRoom makes them ahead, in a level's first frame.
    struct Solver : btSequentialImpulseConstraintSolver {
        void KeepRoom(int bodies, int contacts) {
            m_tmpSolverBodyPool.reserve(bodies);
            m_tmpSolverContactConstraintPool.reserve(contacts);
            m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
            m_orderTmpConstraintPool.reserve(contacts);
            m_orderFrictionConstraintPool.reserve(2 * contacts);
        }
    };
    struct BulletParts {
        btDefaultCollisionConfiguration config{PoolSizes()};
        btCollisionDispatcher dispatcher{&config};
        btDbvtBroadphase broadphase;
        Solver solver;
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
    // Entries of disabled colliders, out of the world, their shapes and objects kept (index: here).
    std::vector<std::unique_ptr<ColliderEntry>> parked;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    Records records;  // looked up, never iterated
    std::vector<Transform*> changed;
    std::vector<ColliderEntry*> movedSolids;   // solids re-placed since the last step
    std::vector<ColliderEntry*> movingSolids;  // solids with a velocity for the coming step
    std::uint64_t nextSeq = 1;
    bool structureDirty = false;
    long steps = 0;
    long shapesBuilt = 0;
};

}  // namespace engine::physics_detail
