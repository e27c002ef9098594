#include "engine/physics/Collider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

DESCRIBE_ENUM(engine::MeshColliderShape, {"Points", 0}, {"Ramp", 1}, {"Wedge", 2});

namespace engine {

namespace {

constexpr float kMinSize = 0.001f;


float SafeLength(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinSize) : 1.0f; }

// World box of local points under a matrix.
ColliderBounds BoundsOfPoints(const mat4& m, std::span<const vec3> points) {
    if (points.empty()) return ColliderBounds(vec3(m[3]), vec3(0.0f));
    vec3 lo(INFINITY), hi(-INFINITY);
    for (const vec3& p : points) {
        const vec3 w = vec3(m * vec4(p, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return ColliderBounds((lo + hi) * 0.5f, hi - lo);
}

// On the stack: bounds are asked for every frame (the autopilot, triggers), and a list per call
// was four allocations.
std::array<vec3, 8> BoxCorners(vec3 center, vec3 size) {
    std::array<vec3, 8> out;
    const vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = center + vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    return out;
}

vec3 AxisScale(const mat4& m) { return {glm::length(vec3(m[0])), glm::length(vec3(m[1])), glm::length(vec3(m[2]))}; }

}  // namespace

// ---------------------------------------------------------------- Collider

Collider::Collider() { ReceiveFrameCalls(false, false, false); }

Collider::~Collider() {
    if (_entry) PhysicsWorld::Get().RemoveCollider(this, true);
}

void Collider::Describe(Schema<Collider>& s) {
    s.Field("isTrigger", &Collider::isTrigger);
    s.Field("friction", &Collider::friction);
    s.Field("bounciness", &Collider::bounciness);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }

ColliderBounds Collider::bounds() const { return BoundsUnder(transform()->localToWorldMatrix()); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody>(); }

void Collider::WarnOnce(const std::string& what) const {
    if (_warned) return;
    _warned = true;
    Log::Warning("Collider on \"" + (gameObject() ? gameObject()->name : std::string()) + "\" " + what);
}

// ---------------------------------------------------------------- BoxCollider

void BoxCollider::Describe(Schema<BoxCollider>& s) {
    s.Base<Collider>();
    s.Field("center", &BoxCollider::center);
    s.Field("size", &BoxCollider::size);
}
REGISTER_COMPONENT(BoxCollider);

vec3 BoxCollider::SafeSize() const {
    const vec3 s(SafeLength(size.x), SafeLength(size.y), SafeLength(size.z));
    if (!math::IsFinite(size) || size.x < 0 || size.y < 0 || size.z < 0 || size.x == 0 || size.y == 0 || size.z == 0)
        WarnOnce("has a box size that is negative, zero or not finite; using " + std::to_string(s.x) + ", " +
                 std::to_string(s.y) + ", " + std::to_string(s.z));
    return s;
}

ColliderBounds BoxCollider::BoundsUnder(const mat4& m) const {
    return BoundsOfPoints(m, BoxCorners(math::IsFinite(center) ? center : vec3(0.0f), SafeSize()));
}

// ---------------------------------------------------------------- SphereCollider

void SphereCollider::Describe(Schema<SphereCollider>& s) {
    s.Base<Collider>();
    s.Field("center", &SphereCollider::center);
    s.Field("radius", &SphereCollider::radius);
}
REGISTER_COMPONENT(SphereCollider);

float SphereCollider::SafeRadius() const {
    const float r = SafeLength(radius);
    if (!std::isfinite(radius) || radius <= 0) WarnOnce("has a radius that is not above 0; using " + std::to_string(r));
    return r;
}

ColliderBounds SphereCollider::BoundsUnder(const mat4& m) const {
    const vec3 s = AxisScale(m);
    const float r = SafeRadius() * std::max({s.x, s.y, s.z});
    return ColliderBounds(vec3(m * vec4(math::IsFinite(center) ? center : vec3(0.0f), 1.0f)), vec3(2.0f * r));
}

// ---------------------------------------------------------------- CapsuleCollider

void CapsuleCollider::Describe(Schema<CapsuleCollider>& s) {
    s.Base<Collider>();
    s.Field("center", &CapsuleCollider::center);
    s.Field("radius", &CapsuleCollider::radius);
    s.Field("height", &CapsuleCollider::height);
    s.Field("direction", &CapsuleCollider::direction);
}
REGISTER_COMPONENT(CapsuleCollider);

float CapsuleCollider::SafeRadius() const {
    const float r = SafeLength(radius);
    if (!std::isfinite(radius) || radius <= 0) WarnOnce("has a radius that is not above 0; using " + std::to_string(r));
    return r;
}

float CapsuleCollider::SafeHeight() const {
    if (!std::isfinite(height) || height < 0) WarnOnce("has a height that is negative or not finite; using its diameter");
    const float h = std::isfinite(height) ? std::fabs(height) : 0.0f;
    return std::max(h, 2.0f * SafeRadius());
}

int CapsuleCollider::SafeDirection() const {
    if (direction < 0 || direction > 2) {
        WarnOnce("has a direction that is not 0, 1 or 2; using 1 (y)");
        return 1;
    }
    return direction;
}

ColliderBounds CapsuleCollider::BoundsUnder(const mat4& m) const {
    const vec3 s = AxisScale(m);
    const int dir = SafeDirection();
    const int a = (dir + 1) % 3, b = (dir + 2) % 3;
    const float r = SafeRadius() * std::max(s[a], s[b]);
    const float h = std::max(SafeHeight() * s[dir], 2.0f * r);
    // Centres of the end spheres, in world space.
    vec3 axis(0.0f);
    axis[dir] = 1.0f;
    const vec3 c = vec3(m * vec4(math::IsFinite(center) ? center : vec3(0.0f), 1.0f));
    const vec3 worldAxis = glm::normalize(vec3(m * vec4(axis, 0.0f)));
    const vec3 e0 = c + worldAxis * (0.5f * h - r), e1 = c - worldAxis * (0.5f * h - r);
    const vec3 lo = glm::min(e0, e1) - vec3(r), hi = glm::max(e0, e1) + vec3(r);
    return ColliderBounds((lo + hi) * 0.5f, hi - lo);
}

// ---------------------------------------------------------------- MeshCollider

void MeshCollider::Describe(Schema<MeshCollider>& s) {
    s.Base<Collider>();
    s.Field("convex", &MeshCollider::convex);
    s.Field("shape", &MeshCollider::shape);
    s.Field("points", &MeshCollider::points);
    s.Field("center", &MeshCollider::center);
    s.Field("size", &MeshCollider::size);
}
REGISTER_COMPONENT(MeshCollider);

std::vector<vec3> MeshCollider::HullPoints() const {
    if (!convex) WarnOnce("is not convex; only convex mesh colliders exist, so its hull is used");
    std::vector<vec3> local;
    switch (shape) {
        case MeshColliderShape::Ramp:
            local = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                     {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};
            break;
        case MeshColliderShape::Wedge:
            local = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                     {0.0f, 0.5f, -0.5f},   {0.0f, 0.5f, 0.5f}};
            break;
        case MeshColliderShape::Points:
        default:
            for (const vec3& p : points)
                if (math::IsFinite(p)) local.push_back(p);
            break;
    }
    const vec3 s(SafeLength(size.x), SafeLength(size.y), SafeLength(size.z));
    const vec3 c = math::IsFinite(center) ? center : vec3(0.0f);
    for (vec3& p : local) p = c + p * s;
    // A hull needs volume: four points not in one plane.
    bool volume = false;
    if (local.size() >= 4) {
        const vec3 a = local[0];
        for (std::size_t i = 1; i < local.size() && !volume; ++i)
            for (std::size_t j = i + 1; j < local.size() && !volume; ++j)
                for (std::size_t k = j + 1; k < local.size() && !volume; ++k)
                    volume = std::fabs(glm::dot(local[i] - a, glm::cross(local[j] - a, local[k] - a))) > 1e-9f;
    }
    if (!volume) {
        WarnOnce("has fewer than four points spanning a volume; it is left out of physics");
        local.clear();
    }
    return local;
}

ColliderBounds MeshCollider::BoundsUnder(const mat4& m) const { return BoundsOfPoints(m, HullPoints()); }

}  // namespace engine
