/*
 * Finds the named socket through the target, then either records a fresh copy on it or destroys
 * the recorded ones.
 */
#include "character/SocketManager.h"

#include "character/Socket.h"
#include "character/SocketTarget.h"
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

void SocketManager::AttachObjectToSocket(const GameObject* item, SocketTarget* target, const std::string& socketName) {
    if (!target || !item) return;
    Socket* socket = target->FindSocketByName(socketName);
    if (!socket) return;
    // The copy is recorded, not the item, so attaching one item twice hangs two copies.
    socket->AttachObject(Instantiate(item, socket->gameObject()->transform()));
}

void SocketManager::ClearSocket(SocketTarget* target, const std::string& socketName) {
    if (!target) return;
    Socket* socket = target->FindSocketByName(socketName);
    if (!socket) return;
    // Empty references are skipped; children missing from the list stay.
    for (const Ref<GameObject>& o : socket->attachedObjects)
        if (o) Destroy(o.Get());
    socket->attachedObjects.clear();
}

}  // namespace game
