/*
 * Records the objects handed to one attachment point and, on waking, links it to its SocketTarget;
 * emptiness is judged by the transform's children, not by that record.
 */
#include "character/Socket.h"

#include <algorithm>

#include "character/SocketTarget.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void Socket::Describe(Schema<Socket>& s) {
    s.Field("socketName", &Socket::socketName);
    s.Field("bone", &Socket::bone);
}
REGISTER_BEHAVIOUR(Socket);

void Socket::Awake() { socketTarget = gameObject()->GetComponentInParent<SocketTarget>(); }

bool Socket::IsEmpty() const { return gameObject()->transform()->childCount() == 0; }

void Socket::AttachObject(GameObject* item) {
    if (!item) return;
    // Entries match by address, so two copies of one item are both kept.
    const auto at = std::find_if(attachedObjects.begin(), attachedObjects.end(), [item](const Ref<GameObject>& o) { return o.Get() == item; });
    if (at != attachedObjects.end()) Destroy(item);
    else attachedObjects.emplace_back(item);
}

}  // namespace game
