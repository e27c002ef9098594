#pragma once
// Placement in the hierarchy. World placement is cached and recomputed lazily; a change marks the
// whole subtree stale. Transforms that other systems track (colliders) are queued on change, so a
// moving level root with hundreds of static colliders costs only the ones that moved.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RecycledBlocks.h"

namespace engine {

template <typename T> struct Schema;
class Transform;
using TransformList = std::vector<Transform*, RecycledAllocator<Transform*>>;

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;
    static void Describe(Schema<Transform>& s);

    Transform* parent() const { return _parent; }
    const TransformList& children() const { return _children; }
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const { return _children.at(static_cast<std::size_t>(index)); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Reparents; with worldPositionStays the world placement is kept, else the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* Find(const std::string& pathOrName) const;  // "A/B/C" relative to this
    Transform* root();
    bool IsChildOf(const Transform* other) const;

    vec3 localPosition() const { return _localPosition; }
    quat localRotation() const { return _localRotation; }
    vec3 localScale() const { return _localScale; }
    vec3 localEulerAngles() const;
    void SetLocalPosition(vec3 p);
    void SetLocalRotation(quat q);
    void SetLocalScale(vec3 s);
    void SetLocalEulerAngles(vec3 degrees);

    vec3 position() const;
    quat rotation() const;
    vec3 eulerAngles() const;
    vec3 lossyScale() const;
    void SetPosition(vec3 p);
    void SetRotation(quat q);
    void SetEulerAngles(vec3 degrees);
    void SetPositionAndRotation(vec3 p, quat q);

    vec3 forward() const { return rotation() * vec3(0, 0, 1); }
    vec3 up() const { return rotation() * vec3(0, 1, 0); }
    vec3 right() const { return rotation() * vec3(1, 0, 0); }

    void Translate(vec3 delta, bool worldSpace = false);
    void Rotate(vec3 eulerDegrees, bool worldSpace = false);
    void LookAt(vec3 worldTarget, vec3 worldUp = vec3(0, 1, 0));

    const mat4& localToWorldMatrix() const;
    mat4 worldToLocalMatrix() const;
    vec3 TransformPoint(vec3 p) const;
    vec3 InverseTransformPoint(vec3 p) const;
    vec3 TransformDirection(vec3 d) const;

    // Grows whenever the world placement changes (including through a parent).
    std::uint64_t worldVersion() const { return _worldVersion; }

    // Change tracking for systems that mirror transforms (physics).
    void SetTracked(bool tracked);
    static std::vector<Transform*>& ChangedTracked();
    // Hands over the tracked transforms changed since the last call (entries may be null: destroyed).
    static std::vector<Transform*> TakeChangedTracked();
    // The same into a caller's buffer (cleared first); swapping buffers keeps both capacities, so a
    // system that takes the list every step allocates nothing once warmed up.
    static void TakeChangedTracked(std::vector<Transform*>& into);
    // Room for this many changed tracked transforms (the list is swapped with the taker's, so both
    // need it).
    static void KeepRoomForTracked(std::size_t transforms);

    // Copies the local placement of another transform (used by Instantiate).
    virtual void CopyPlacementFrom(const Transform& other);

protected:
    void Invalidate();
    virtual void OnPlacementChanged() {}

private:
    friend class GameObject;
    friend class World;
    void DetachFromParent();
    void MarkPrototype(bool prototype);
public:
    // The root of a template's prototype tree (the loader calls this).
    void MarkPrototypeRoot() { MarkPrototype(true); }
private:

    Transform* _parent = nullptr;
    TransformList _children;
    vec3 _localPosition{0.0f};
    quat _localRotation{1, 0, 0, 0};
    vec3 _localScale{1.0f};

    mutable mat4 _world{1.0f};
    mutable quat _worldRotation{1, 0, 0, 0};
    std::uint64_t _worldVersion = 1;
    // The flags together at the end: a level holds ten thousand transforms, and padding after
    // each flag cost 16 bytes apiece.
    mutable bool _dirty = true;
    bool _tracked = false;
    bool _queued = false;
    void Recompute() const;
};

}  // namespace engine
