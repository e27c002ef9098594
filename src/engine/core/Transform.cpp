/*
 * Keeps each object's local placement and derives its world matrix and rotation only when they are
 * read. Setters change the local values and call Invalidate, which marks the subtree stale; the
 * next read runs Recompute, which brings the ancestors up to date first. World setters convert
 * into the parent's space and then go through the local ones. Tracked transforms also enter one
 * shared list when they change, at most once until TakeChangedTracked empties it. Parent links,
 * child lists and scene root lists change together in SetParent.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

// Placement is copied by CopyPlacementFrom and read by the loader's own keys, not as fields.
void Transform::Describe(Schema<Transform>&) {}
REGISTER_COMPONENT(Transform);

Transform::~Transform() {
    // The entry becomes null instead of being erased, so whoever takes the list must skip nulls.
    // This covers only the waiting list: a list already taken must be used before any of its
    // transforms is destroyed.
    if (_queued) {
        auto& list = ChangedTracked();
        std::replace(list.begin(), list.end(), this, static_cast<Transform*>(nullptr));
    }
}

std::vector<Transform*>& Transform::ChangedTracked() {
    static std::vector<Transform*> list;
    return list;
}

std::vector<Transform*> Transform::TakeChangedTracked() {
    std::vector<Transform*> out;
    out.swap(ChangedTracked());
    // Clearing the flag lets the next change queue the transform again.
    for (Transform* t : out)
        if (t) t->_queued = false;
    return out;
}

// Swaps buffers, so a caller that passes the same vector each time hands its old room back for the
// next round of changes.
void Transform::TakeChangedTracked(std::vector<Transform*>& into) {
    into.clear();
    into.swap(ChangedTracked());
    for (Transform* t : into)
        if (t) t->_queued = false;
}

// The room belongs to the current buffer and leaves with it when the list is taken.
void Transform::KeepRoomForTracked(std::size_t transforms) {
    ChangedTracked().reserve(transforms);
}

void Transform::SetTracked(bool tracked) {
    _tracked = tracked;
    // Queued at once, so the first placement is reported without waiting for a move. Turning
    // tracking off leaves an entry that is already waiting.
    if (tracked && !_queued) {
        _queued = true;
        ChangedTracked().push_back(this);
    }
}

// Skipping stale children works because a transform that is up to date has ancestors that are too:
// Recompute reads the parent before it clears its own flag. A parent moved twice with no read
// between visits an untracked child only the first time, so _worldVersion does not count every
// move of an ancestor.
void Transform::Invalidate() {
    ++_worldVersion;
    if (_tracked && !_queued) {
        _queued = true;
        ChangedTracked().push_back(this);
    }
    _dirty = true;
    OnPlacementChanged();
    // A stale child's subtree is already stale; only tracked ones still waiting to be queued matter.
    for (Transform* child : _children)
        if (!child->_dirty || (child->_tracked && !child->_queued)) child->Invalidate();
}

void Transform::Recompute() const {
    // The local matrix is made anew each time rather than kept: a level holds some ten thousand
    // transforms, nearly all of them pooled pieces at rest, and a kept one took 64 bytes in each.
    const mat4 local = math::TranslateRotateScale(_localPosition, _localRotation, _localScale);
    if (_parent) {
        _world = _parent->localToWorldMatrix() * local;
        // Rotation is combined apart from the matrix, so scale in the ancestors does not distort
        // it.
        _worldRotation = _parent->rotation() * _localRotation;
    } else {
        _world = local;
        _worldRotation = _localRotation;
    }
    _dirty = false;
}

const mat4& Transform::localToWorldMatrix() const {
    if (_dirty) Recompute();
    return _world;
}

mat4 Transform::worldToLocalMatrix() const { return math::Inverse(localToWorldMatrix()); }

vec3 Transform::position() const { return vec3(localToWorldMatrix()[3]); }

quat Transform::rotation() const {
    if (_dirty) Recompute();
    return _worldRotation;
}

vec3 Transform::eulerAngles() const { return math::ToEulerDegrees(rotation()); }
vec3 Transform::localEulerAngles() const { return math::ToEulerDegrees(_localRotation); }

// Takes the lengths of the matrix's three axis columns, so the result is never negative: a local
// scale of -2 on a root reads as 2.
vec3 Transform::lossyScale() const {
    const mat4& m = localToWorldMatrix();
    return {math::Length(vec3(m[0])), math::Length(vec3(m[1])), math::Length(vec3(m[2]))};
}

void Transform::SetLocalPosition(vec3 p) {
    _localPosition = p;
    Invalidate();
}
void Transform::SetLocalRotation(quat q) {
    _localRotation = math::Normalize(q);
    Invalidate();
}
void Transform::SetLocalScale(vec3 s) {
    _localScale = s;
    Invalidate();
}
void Transform::SetLocalEulerAngles(vec3 degrees) { SetLocalRotation(math::EulerDegrees(degrees)); }

void Transform::SetPosition(vec3 p) {
    // Under an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) is stored
    // as (2, 0, 0).
    SetLocalPosition(_parent ? vec3(math::Inverse(_parent->localToWorldMatrix()) * vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(quat q) {
    SetLocalRotation(_parent ? math::Inverse(_parent->rotation()) * q : q);
}

void Transform::SetEulerAngles(vec3 degrees) { SetRotation(math::EulerDegrees(degrees)); }

void Transform::SetPositionAndRotation(vec3 p, quat q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(vec3 delta, bool worldSpace) {
    // A local delta is turned by the object's own rotation but not scaled.
    SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(vec3 eulerDegrees, bool worldSpace) {
    const quat r = math::EulerDegrees(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace) SetRotation(r * rotation());
    else SetLocalRotation(_localRotation * r);
}

void Transform::LookAt(vec3 worldTarget, vec3 worldUp) {
    const vec3 dir = worldTarget - position();
    // A target at the object's own position gives no direction to normalise, so the rotation stays
    // as it is.
    if (math::Length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(math::Normalize(dir), worldUp));
}

vec3 Transform::TransformPoint(vec3 p) const { return vec3(localToWorldMatrix() * vec4(p, 1.0f)); }
vec3 Transform::InverseTransformPoint(vec3 p) const { return vec3(worldToLocalMatrix() * vec4(p, 1.0f)); }
vec3 Transform::TransformDirection(vec3 d) const { return rotation() * d; }

// A root is counted among its scene's roots; without a scene, or when not found there, the index
// is 0.
int Transform::GetSiblingIndex() const {
    const TransformList none;
    const auto& list = _parent ? _parent->_children : none;
    if (!_parent) {
        Scene* s = gameObject()->scene();
        if (!s) return 0;
        const auto& roots = s->GetRootGameObjects();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& list = _parent->_children;
    list.erase(std::find(list.begin(), list.end(), this));
    // Clamped after the removal: with four children three remain, so an index of 10 becomes 3 and
    // puts this one last.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

// Matches one name per level among direct children. For "A/B" it looks for B under each child
// named A in turn, so a first A without a B does not end the search.
Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Transform* child : _children) {
        if (child->gameObject()->name != head) continue;
        if (slash == std::string::npos) return child;
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Only unlinks: for a root, _scene still names the old scene afterwards, and SetParent then sets
// the new owner.
void Transform::DetachFromParent() {
    GameObject* go = gameObject();
    if (_parent) {
        auto& list = _parent->_children;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        _parent = nullptr;
    } else if (go->_scene) {
        auto& roots = go->_scene->_roots;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    GameObject* go = gameObject();
    // The world placement must be read before the parent link changes, as it is derived through
    // that link.
    const vec3 worldPos = position();
    const quat worldRot = rotation();
    const vec3 worldScale = lossyScale();
    Scene* oldScene = go->scene();
    DetachFromParent();
    if (newParent) {
        _parent = newParent;
        newParent->_children.push_back(this);
        // Only roots carry _scene and stand in a root list; a child leaves it null.
        go->_scene = nullptr;
        if (go->_prototype != newParent->gameObject()->_prototype) MarkPrototype(newParent->gameObject()->_prototype);
    } else {
        go->_scene = oldScene ? oldScene : World::Get().activeScene();
        if (go->_scene) go->_scene->_roots.push_back(go);
    }
    if (worldPositionStays) {
        _dirty = true;
        SetPosition(worldPos);
        SetRotation(worldRot);
        const vec3 parentScale = _parent ? _parent->lossyScale() : vec3(1.0f);
        // A world scale of 3 under a parent scaled by 2 is stored as 1.5. The floor avoids a
        // division by zero under a parent scaled to nothing.
        _localScale = worldScale / math::Max(parentScale, vec3(1e-6f));
    }
    // Needed in both cases: the scale above is written without its setter, and when the local
    // values are kept, the new parent alone changes the world placement.
    Invalidate();
    World::Get().UpdateActivation(go);
}

void Transform::MarkPrototype(bool prototype) {
    gameObject()->_prototype = prototype;
    for (Transform* child : _children) child->MarkPrototype(prototype);
}

// Copies local values, so the world placement matches only under an equally placed parent.
void Transform::CopyPlacementFrom(const Transform& other) {
    _localPosition = other._localPosition;
    _localRotation = other._localRotation;
    _localScale = other._localScale;
    Invalidate();
}

}  // namespace engine
