/*
 * Copies object trees in two passes. CloneTree first builds the objects, transforms and empty
 * components, recording each original and its counterpart in a remap table and the component pairs
 * in a list. CloneFields then copies the described fields pair by pair and redirects references
 * through the table. CloneAndPlace finally parents and positions the copy or puts it in the active
 * scene, while CloneDetached stops before placement.
 */
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

namespace {

using CopyPairs = std::vector<std::pair<Component*, const Component*>, RecycledAllocator<std::pair<Component*, const Component*>>>;

// Builds an inactive copy of the tree: objects, transforms and described fields, no lifecycle calls.
GameObject* CloneTree(const GameObject* source, RemapTable& table, CopyPairs& pairs) {
    World& w = World::Get();
    // Created with no scene and as an ordinary object, even when the source is a prototype.
    GameObject* copy = w.NewObject(source->name, nullptr, false);
    copy->layer = source->layer;
    if (!source->activeSelf()) copy->SetActive(false);
    table[source] = copy;

    const Transform* srcTransform = source->transform();
    // The new object starts with a plain Transform, so a source using a subclass needs the swap
    // first. Placement and the table entry below must refer to the final transform, because the
    // swap destroys the plain one.
    if (typeid(*srcTransform) != typeid(Transform)) {
        const TypeInfo* t = TypeInfoFor(typeid(*srcTransform));
        if (t && t->create) {
            auto fresh = t->create();
            auto* asTransform = dynamic_cast<Transform*>(fresh.get());
            if (asTransform) {
                // Ownership passes from the Component pointer to a Transform pointer. If the cast
                // fails, fresh still owns the object and frees it.
                fresh.release();
                copy->ReplaceTransformWith(std::unique_ptr<Transform>(asTransform));
            }
        }
    }
    copy->transform()->CopyPlacementFrom(*srcTransform);
    table[srcTransform] = copy->transform();
    pairs.emplace_back(copy->transform(), srcTransform);

    for (const auto& c : source->components()) {
        // The transform sits in the component list too and was handled above.
        if (c.get() == srcTransform) continue;
        const TypeInfo* info = c->typeInfo();
        if (!info || !info->create) {
            Log::Error("Instantiate: a component of '" + source->name + "' has no registered type and was not copied.");
            // One component without a factory does not stop the copy; the rest are still made.
            continue;
        }
        Component* made = copy->AddComponentOfType(*info);
        table[c.get()] = made;
        pairs.emplace_back(made, c.get());
    }
    for (Transform* child : srcTransform->children()) {
        // The child's whole subtree is finished before it is attached, and the shared table and
        // pairs grow across the recursion.
        GameObject* childCopy = CloneTree(child->gameObject(), table, pairs);
        childCopy->transform()->SetParent(copy->transform(), false);
    }
    return copy;
}

GameObject* CloneFields(const GameObject* original) {
    RemapTable table;
    CopyPairs pairs;
    GameObject* copy = CloneTree(original, table, pairs);
    // Runs after the whole tree exists, because a component on the root may refer to one on a
    // child. The copied field first holds the original's pointer, and remap needs the finished
    // table to find its counterpart.
    for (auto& [dst, src] : pairs) {
        const TypeInfo* info = src->typeInfo();
        if (!info || !info->fromComponent) continue;
        void* d = info->fromComponent(dst);
        const void* s = info->fromComponent(const_cast<Component*>(src));
        for (const auto& f : info->fields) f.copy(d, s);
        for (const auto& f : info->fields) f.remap(d, table);
        // The enabled state is carried over by its setter, after the fields are in place. The cast
        // of src holds because dst was created from the same type info.
        if (auto* b = dynamic_cast<Behaviour*>(dst)) b->SetEnabled(static_cast<const Behaviour*>(src)->enabled());
    }
    return copy;
}

GameObject* CloneAndPlace(const GameObject* original, Transform* parent, const vec3* position, const quat* rotation) {
    if (!original) return nullptr;
    GameObject* copy = CloneFields(original);
    Transform* t = copy->transform();
    // Parented before position and rotation are applied, so a later change of parent cannot
    // disturb them. Null position or rotation keeps the placement copied from the original.
    if (parent) t->SetParent(parent, false);
    if (position) t->SetPosition(*position);
    if (rotation) t->SetRotation(*rotation);
    // A copy without a parent is a root and joins the active scene last, with its fields and
    // placement already set.
    if (!parent) World::Get().MoveRootToScene(copy, World::Get().activeScene());
    return copy;
}

}  // namespace

GameObject* detail::CloneDetached(const GameObject* original) { return original ? CloneFields(original) : nullptr; }

GameObject* Instantiate(const GameObject* original, Transform* parent) { return CloneAndPlace(original, parent, nullptr, nullptr); }

GameObject* Instantiate(const GameObject* original, vec3 position, quat rotation, Transform* parent) {
    return CloneAndPlace(original, parent, &position, &rotation);
}

}  // namespace engine
