#pragma once
// The character's registry of sockets by name, collected from its model when it is created.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class Socket;

class SocketTarget : public engine::Behaviour {
public:
    struct SocketInfo {
        std::string socketName;
        engine::Ref<Socket> socketReference;
        static void Describe(engine::Schema<SocketInfo>& s);
    };

    static void Describe(engine::Schema<SocketTarget>& s);

    std::vector<SocketInfo> SocketList;
    std::vector<engine::Ref<Socket>> sockets;

    // The first listed socket of exactly that name, or null.
    Socket* FindSocketByName(const std::string& name) const;
    bool ContainRef(const Socket* socket, SocketInfo*& info);

    void Awake() override;
};

}  // namespace game
