#pragma once
// Hangs costume items on a target's named sockets and takes them off again. A missing target or
// socket does nothing.
#include <string>

namespace engine { class GameObject; }

namespace game {

class SocketTarget;

class SocketManager {
public:
    // A copy of the item becomes a child of the socket (its local placement relative to the socket).
    static void AttachObjectToSocket(const engine::GameObject* item, SocketTarget* target, const std::string& socketName);
    static void ClearSocket(SocketTarget* target, const std::string& socketName);
};

}  // namespace game
