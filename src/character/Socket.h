#pragma once
// A named attachment point inside the character's model: costume items are copies hung under its
// transform. It belongs to the first SocketTarget on its object or above it.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class SocketTarget;

class Socket : public engine::Behaviour {
public:
    static void Describe(engine::Schema<Socket>& s);

    std::string socketName;
    engine::Ref<engine::Transform> bone;  // authored beside the name; nothing reads it
    std::vector<engine::Ref<engine::GameObject>> attachedObjects;
    engine::Ref<SocketTarget> socketTarget;

    bool IsEmpty() const;
    const std::string& GetName() const { return socketName; }
    void SetName(const std::string& name) { socketName = name; }
    // Keeps the item in the list of attached objects; an item attached twice is destroyed.
    void AttachObject(engine::GameObject* item);
    const std::vector<engine::Ref<engine::GameObject>>& GetAttachedObjects() const { return attachedObjects; }

    void Awake() override;
};

}  // namespace game
