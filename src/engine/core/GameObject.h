#pragma once
// Everything in a scene is a GameObject: a name, a layer, an active flag, a Transform and components.
// Created through GameObject::Create or Instantiate; owned by the World until destroyed.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
using ComponentList = std::vector<std::unique_ptr<Component>, RecycledAllocator<std::unique_ptr<Component>>>;

class GameObject : public Object {
public:
    // Creates an active object in the active scene (or under parent, in the parent's scene).
    static GameObject* Create(const std::string& name, Transform* parent = nullptr);
    // Finds an active object by name anywhere in the loaded scenes (the first created), or by a path
    // "Root/Child" from a root.
    static GameObject* Find(const std::string& name);

    ~GameObject() override;

    std::string name;
    int layer = 0;

    Transform* transform() const { return _transform; }
    Scene* scene() const;
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);

    template <typename T> T* AddComponent();
    Component* AddComponentOfType(const TypeInfo& type);
    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;
    const ComponentList& components() const { return _components; }

    // Replaces the plain Transform by a subclass (RectTransform), keeping placement and hierarchy.
    template <typename T> T* ReplaceTransform();

    // Prototype objects (templates) live outside every scene and never become active in a hierarchy.
    bool isPrototype() const { return _prototype; }

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    GameObject() = default;
    Component* Attach(std::unique_ptr<Component> component, const TypeInfo* type);
    void RemoveComponent(Component* component);

public:
    // Loader and Instantiate: swaps the transform for a subclass instance.
    void ReplaceTransformWith(std::unique_ptr<Transform> replacement);

private:

    Transform* _transform = nullptr;
    ComponentList _components;
    Scene* _scene = nullptr;  // set on roots; children inherit their root's
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _prototype = false;
    bool _pendingFree = false;  // destroyed; freed when the world compacts
};

// Free operations of the object model.
void Destroy(Object* object, float delay = 0.0f);
template <typename T> void Destroy(const Ref<T>& ref) { if (ref) Destroy(ref.Get()); }
void DontDestroyOnLoad(GameObject* object);
// Deep copy; references inside the copy that pointed into the original point into the copy.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, vec3 position, quat rotation, Transform* parent = nullptr);
template <typename T> T* Instantiate(const T* originalComponent, Transform* parent = nullptr);

namespace detail {
// A copy outside every scene and hierarchy, not yet active; the loader places it.
GameObject* CloneDetached(const GameObject* original);
}  // namespace detail

template <typename T> T* FindObjectOfType(bool includeInactive = false);
template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);

const TypeInfo* TypeInfoFor(const std::type_info& type);
std::vector<GameObject*> AllLiveObjects();
// The first live object (no template) for which match returns true, in the order AllLiveObjects
// lists them, without building that list.
GameObject* FirstLiveObject(bool (*match)(GameObject* object, void* context), void* context);

// ---- templates ----

template <typename T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(Attach(std::make_unique<T>(), TypeInfoFor(typeid(T))));
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy && !_prototype) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : _transform->children()) {
        GameObject* go = child->gameObject();
        if (!includeInactive && !go->_activeSelf) continue;
        if (auto* t = go->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !_activeSelf) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : _transform->children()) {
        auto sub = child->gameObject()->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = _transform; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <typename T>
T* GameObject::ReplaceTransform() {
    auto replacement = std::make_unique<T>();
    T* raw = replacement.get();
    ReplaceTransformWith(std::move(replacement));
    return raw;
}

template <typename T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInParent() const { return _gameObject->GetComponentInParent<T>(); }
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}

template <typename T>
T* Instantiate(const T* originalComponent, Transform* parent) {
    const GameObject* source = originalComponent->gameObject();
    GameObject* copy = Instantiate(source, parent);
    // The copy's component at the same index as the original is its counterpart.
    const auto& src = source->components();
    for (std::size_t i = 0; i < src.size(); ++i)
        if (src[i].get() == originalComponent) return static_cast<T*>(copy->components()[i].get());
    return copy->GetComponent<T>();
}

template <typename T>
T* FindObjectOfType(bool includeInactive) {
    struct Search {
        bool includeInactive;
        T* found = nullptr;
    } search{includeInactive};
    FirstLiveObject(
        [](GameObject* go, void* context) {
            auto& s = *static_cast<Search*>(context);
            if (!s.includeInactive && !go->activeInHierarchy()) return false;
            s.found = go->GetComponent<T>();
            return s.found != nullptr;
        },
        &search);
    return search.found;
}

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : AllLiveObjects()) {
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (auto* t : go->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

}  // namespace engine
