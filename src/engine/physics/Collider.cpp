#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// ---------------------------------------------------------------- Collider

Collider::Collider() { ReceiveFrameCalls(false, false, false); }

Collider::~Collider() {
    if (_entry || _parked) PhysicsWorld::Get().RemoveCollider(this, true);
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

}  // namespace engine
