/*
 * Implements the parts of GameObject that need the World: creation, component ownership, transform
 * replacement, lookup and the move to the persistent scene. Objects come from the World, which is
 * also told of each attached component and receives requests to activate or destroy. The transform
 * is held in the component list like the others, with _transform as a shortcut to it, so the two
 * must change together.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SpareStrings.h"
#include "engine/core/World.h"

namespace engine {

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    World& w = World::Get();
    // A child is given no scene of its own, since scene() reads it from the root. It does inherit
    // the parent's prototype flag, so additions to a template stay part of the template.
    GameObject* go = w.NewObject(name, parent ? nullptr : w.activeScene(), parent && parent->gameObject()->_prototype);
    if (parent) go->transform()->SetParent(parent, false);
    else w.UpdateActivation(go);
    return go;
}

GameObject::~GameObject() {
    // Components go before the transform they may still read while dying.
    for (auto it = _components.rbegin(); it != _components.rend(); ++it) it->reset();
    // Its room serves the name of an object made later (an effect's copy, as long as this one's).
    SpareStrings::Keep(std::move(name));
}

Scene* GameObject::scene() const {
    // Climbs to the root because _scene is set there and not on children.
    const Transform* t = _transform;
    while (t->parent()) t = t->parent();
    return t->gameObject()->_scene;
}

void GameObject::SetActive(bool value) { World::Get().SetActive(this, value); }

Component* GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
    Component* raw = component.get();
    raw->_gameObject = this;
    raw->_typeInfo = type;
    _components.push_back(std::move(component));
    World::Get().OnAttached(raw);
    return raw;
}

Component* GameObject::AddComponentOfType(const TypeInfo& type) {
    // A type without a factory cannot be built by type info, and the caller gets null.
    if (!type.create) return nullptr;
    return Attach(type.create(), &type);
}

void GameObject::RemoveComponent(Component* component) {
    auto it = std::find_if(_components.begin(), _components.end(), [&](const auto& c) { return c.get() == component; });
    // The list owns its components, so erasing the entry destroys the component.
    if (it != _components.end()) _components.erase(it);
}

void GameObject::ReplaceTransformWith(std::unique_ptr<Transform> replacement) {
    Transform* old = _transform;
    replacement->_gameObject = this;
    // typeid on a reference to a polymorphic object gives its dynamic type, so a subclass instance
    // is recorded as the subclass.
    const Transform& fresh = *replacement;
    replacement->_typeInfo = TypeInfoFor(typeid(fresh));
    replacement->_localPosition = old->_localPosition;
    replacement->_localRotation = old->_localRotation;
    replacement->_localScale = old->_localScale;
    replacement->_parent = old->_parent;
    replacement->_children = old->_children;
    // Children and parent held pointers to the old transform. The parent's entry is replaced in
    // place, which keeps the sibling order.
    for (Transform* child : replacement->_children) child->_parent = replacement.get();
    if (old->_parent) std::replace(old->_parent->_children.begin(), old->_parent->_children.end(), old, replacement.get());
    // Unhooked before it is destroyed, so the old transform no longer refers to a hierarchy that
    // now belongs to the replacement.
    old->_parent = nullptr;
    old->_children.clear();
    _transform = replacement.get();
    for (auto& c : _components)
        if (c.get() == old) {
            // This assignment destroys the old transform; old must not be used after it. Reusing
            // the slot keeps the component indices unchanged.
            c = std::move(replacement);
            break;
        }
    _transform->Invalidate();
}

GameObject* GameObject::Find(const std::string& name) {
    const auto slash = name.find('/');
    // Without a slash this is the whole name. "Root/Arm/Hand" splits into the head "Root" and the
    // rest "Arm/Hand", which is looked up below that root. If the lookup fails, the loop goes on
    // to another root of the same name.
    const std::string head = name.substr(0, slash);
    for (GameObject* go : AllLiveObjects()) {
        if (!go->activeInHierarchy() || go->name != head) continue;
        if (slash == std::string::npos) return go;
        if (go->transform()->parent()) continue;  // a path starts at a root
        if (Transform* t = go->transform()->Find(name.substr(slash + 1)); t && t->gameObject()->activeInHierarchy())
            return t->gameObject();
    }
    return nullptr;
}

void Destroy(Object* object, float delay) {
    if (object) World::Get().RequestDestroy(object, delay);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Scenes hold whole trees, so asking for a child moves its root and everything under it.
    Transform* root = object->transform()->root();
    GameObject* top = root->gameObject();
    Scene* from = top->scene();
    Scene* to = World::Get().persistentScene();
    // Repeating the request for an object that is already persistent does nothing.
    if (from == to) return;
    if (from) {
        auto& roots = const_cast<std::vector<GameObject*>&>(from->GetRootGameObjects());
        roots.erase(std::remove(roots.begin(), roots.end(), top), roots.end());
    }
    World::Get().MoveRootToScene(top, to);
}

std::vector<GameObject*> AllLiveObjects() { return World::Get().LiveObjects(); }

GameObject* FirstLiveObject(bool (*match)(GameObject* object, void* context), void* context) {
    // Slots in the World's list can be empty, hence the null test before the prototype test. The
    // context pointer is passed to match untouched.
    for (const auto& o : World::Get().allObjects())
        if (o && !o->isPrototype() && match(o.get(), context)) return o.get();
    return nullptr;
}

}  // namespace engine
