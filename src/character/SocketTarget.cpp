/*
 * On waking, pairs the sockets found through this object's hierarchy with their names, and answers
 * lookups by walking those pairs in list order.
 */
#include "character/SocketTarget.h"

#include "character/Socket.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void SocketTarget::SocketInfo::Describe(Schema<SocketInfo>& s) {
    s.Field("socketName", &SocketInfo::socketName);
    s.Field("socketReference", &SocketInfo::socketReference);
}

void SocketTarget::Describe(Schema<SocketTarget>& s) { s.Field("SocketList", &SocketTarget::SocketList); }
REGISTER_BEHAVIOUR(SocketTarget);

void SocketTarget::Awake() {
    // A list that already has entries is used as it stands, and no sockets are collected.
    if (!SocketList.empty()) return;
    sockets.clear();
    for (Socket* socket : gameObject()->GetComponentsInChildren<Socket>()) {
        sockets.emplace_back(socket);
        SocketInfo* info = nullptr;
        // A socket returned a second time refreshes its entry's name, so it is listed once.
        if (ContainRef(socket, info)) info->socketName = socket->socketName;
        else SocketList.push_back({socket->socketName, Ref<Socket>(socket)});
    }
}

Socket* SocketTarget::FindSocketByName(const std::string& name) const {
    for (const SocketInfo& info : SocketList)
        if (info.socketName == name) return info.socketReference.Get();
    return nullptr;
}

bool SocketTarget::ContainRef(const Socket* socket, SocketInfo*& info) {
    for (SocketInfo& entry : SocketList)
        if (entry.socketReference.Get() == socket) {
            // Points into SocketList: use it before the list changes.
            info = &entry;
            return true;
        }
    info = nullptr;
    return false;
}

}  // namespace game
