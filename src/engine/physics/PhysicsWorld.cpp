#include "engine/physics/PhysicsWorld.h"

#include <cstddef>

#include "engine/core/ContentJson.h"
#include "engine/core/RecycledBlocks.h"
#include "engine/core/WithRoom.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics_detail {

namespace {
// Bullet's own memory (shapes, broadphase proxies, the pair cache, manifolds, the arrays it grows
// and drops inside a query or a step) comes from our recycled blocks, not from malloc behind our
// back: what it frees and asks for again every frame (a proxy for a collider re-entering the world,
// a shape rebuilt for a new scale, a query's node stack) is handed back without the heap, and what
// counts operator new (a benchmark's counting allocator) sees the rest. Bullet's free gives no size,
// so each block carries its own in front. Set before main, ahead of any Bullet allocation, and never
// changed: a block must go back the way it came.
constexpr std::size_t kHeader = alignof(std::max_align_t);
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer finds a use after free only in memory that goes back to the heap.
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

void* BulletAllocate(std::size_t size) {
    const std::size_t total = size + kHeader;
    void* block = kRecycle ? RecycledBlocks::Allocate(total) : ::operator new(total);
    *static_cast<std::size_t*>(block) = total;
    return static_cast<char*>(block) + kHeader;
}

void BulletFree(void* memory) {
    if (!memory) return;
    void* block = static_cast<char*>(memory) - kHeader;
    if (kRecycle) RecycledBlocks::Release(block, *static_cast<std::size_t*>(block));
    else ::operator delete(block);
}

const bool kBulletAllocator = [] {
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    return true;
}();
}  // namespace

PhysicsWorldImpl::PhysicsWorldImpl() {
    matrix.fill(0xFFFFFFFFu);
    filter.matrix = &matrix;
    Fresh();
}

void PhysicsWorldImpl::Fresh() {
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

void PhysicsWorldImpl::FreshIfEmpty() {
    if (colliders.empty() && bodies.empty() && used) Fresh();
    used = true;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (auto& b : bodies)
        if (b->inWorld) world->removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->inWorld) world->removeCollisionObject(c->object.get());
}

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
void PhysicsWorld::KeepRoom() { _impl->KeepRoom(); }
void PhysicsWorld::SceneActivated() { _impl->SceneActivated(); }
void PhysicsWorld::AddCollider(Collider* c) { _impl->AddCollider(c); }
void PhysicsWorld::RemoveCollider(Collider* c, bool dying) { _impl->RemoveCollider(c, dying); }
void PhysicsWorld::AddBody(Rigidbody* b) { _impl->AddBody(b); }
void PhysicsWorld::RemoveBody(Rigidbody* b, bool dying) { _impl->RemoveBody(b, dying); }
std::size_t PhysicsWorld::colliderCount() const { return _impl->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return _impl->bodies.size(); }
long PhysicsWorld::stepCount() const { return _impl->steps; }
long PhysicsWorld::shapeBuildCount() const { return _impl->shapesBuilt; }

void PhysicsWorld::ResetSettings() {
    auto& impl = Get().impl();
    impl.gravity = physics_detail::kDefaultGravity;
    impl.matrix.fill(0xFFFFFFFFu);
    impl.MatrixChanged();
}

void PhysicsWorld::LoadSettings(JsonView view, const std::string& file) {
    const json& doc = Unwrap(view);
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
    if (Assets::Exists("physics.json")) LoadSettings(ReadContentJson("physics.json"), "physics.json");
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

namespace {
// Made with the program: room for more hits than any ray meets in a level.
std::vector<RaycastHit> gRaycastHits = WithRoom<RaycastHit>(64);
}  // namespace

bool Physics::Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    // Queries run on the main thread and call nothing back: one buffer serves them all.
    std::vector<RaycastHit>& hits = gRaycastHits;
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
    const vec3 d = math::Abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool ColliderBounds::Intersects(const ColliderBounds& o) const {
    const vec3 d = math::Abs(o.center - center);
    const vec3 e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

void ColliderBounds::Encapsulate(vec3 p) {
    const vec3 lo = math::Min(min(), p), hi = math::Max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

}  // namespace engine

REGISTER_SERVICE(physics, "physics", 20, [](const engine::ServiceContext&) { engine::PhysicsWorld::Install(); },
                 [] { engine::World::Get().RemoveSystem(&engine::PhysicsWorld::Get()); });
