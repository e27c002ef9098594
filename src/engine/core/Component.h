#pragma once
// A part attached to a GameObject. Owned by its GameObject; destroyed with it or by Destroy(component).
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // The reflected type this component was created as (set by the engine).
    const TypeInfo* typeInfo() const { return _typeInfo; }

protected:
    friend class GameObject;
    friend class World;
    GameObject* _gameObject = nullptr;
    const TypeInfo* _typeInfo = nullptr;
};

}  // namespace engine
