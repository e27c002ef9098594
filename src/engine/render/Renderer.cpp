/*
 * Keeps the process-wide lists of renderers and the state each one derives on demand: its world
 * bounds and its own copy of the first material. Construction and destruction edit a vector, in
 * which each renderer knows its index, and a hash set that answers liveness from the address.
 * SetSeen refills the seen list, and the destructor takes a dying renderer out of it.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {
// Never destroyed: objects still alive when the process exits unregister after static destructors ran.
std::vector<Renderer*>& Registry() {
    static auto* all = new std::vector<Renderer*>();
    return *all;
}
using LiveSet = std::unordered_set<const Renderer*, std::hash<const Renderer*>, std::equal_to<const Renderer*>, RecycledAllocator<const Renderer*>>;
LiveSet& Live() {
    static auto* live = new LiveSet();
    return *live;
}
std::vector<Renderer*>& Seen() {
    static auto* seen = new std::vector<Renderer*>();
    return *seen;
}
std::uint64_t gRegistryVersion = 0;
}  // namespace

Renderer::Renderer() {
    ++gRegistryVersion;
    _registryIndex = Registry().size();
    Registry().push_back(this);
    Live().insert(this);
}

Renderer::~Renderer() {
    ++gRegistryVersion;
    if (_visible) {
        auto& seen = Seen();
        seen.erase(std::remove(seen.begin(), seen.end(), this), seen.end());
    }
    auto& r = Registry();
    Renderer* last = r.back();
    // Destroying index 1 of four moves the renderer at index 3 into slot 1 and gives it that
    // index. When this one is itself the last, both writes change nothing and the pop removes it.
    r[_registryIndex] = last;
    last->_registryIndex = _registryIndex;
    r.pop_back();
    Live().erase(this);
}

const std::vector<Renderer*>& Renderer::all() { return Registry(); }

void Renderer::KeepRoom(std::size_t renderers) {
    Registry().reserve(renderers);
    Seen().reserve(renderers);
}

// The address is only looked up, never followed, so a dangling pointer may be asked about; one
// reused by a newer renderer counts as live.
bool Renderer::IsLive(const Renderer* r) { return Live().count(r) != 0; }

void Renderer::Describe(Schema<Renderer>& s) {
    s.Field("enabled", &Renderer::enabled);
    s.Field("materials", &Renderer::materials);
}

const std::vector<Renderer*>& Renderer::seen() { return Seen(); }

void Renderer::SetSeen(const std::vector<Renderer*>& candidates) {
    auto& seen = Seen();
    seen.clear();
    for (Renderer* r : candidates)
        if (r->_visible) seen.push_back(r);
}

std::uint64_t Renderer::registryVersion() { return gRegistryVersion; }

bool Renderer::onDrawnObject() const {
    const GameObject* go = gameObject();
    return go && go->activeInHierarchy() && !go->isPrototype();
}

bool Renderer::isDrawn() const { return enabled && onDrawnObject(); }

Material* Renderer::material() {
    if (materials.empty() || !materials.front()) return nullptr;
    if (_instanceOf) return materials.front().get();  // already our own copy
    auto copy = Material::InstanceOf(*materials.front());
    // Kept before the slot is overwritten: a non-null _instanceOf is what marks the first slot as
    // a copy.
    _instanceOf = materials.front();
    materials.front() = std::move(copy);
    return materials.front().get();
}

void Renderer::ReleaseMaterialIfUnchanged() {
    if (!_instanceOf || materials.empty() || !materials.front() || !materials.front()->LooksLike(*_instanceOf)) return;
    materials.front() = std::move(_instanceOf);
    _instanceOf.reset();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    _instanceOf.reset();
    if (materials.empty()) materials.push_back(std::move(m));
    else materials.front() = std::move(m);
}

const Bounds& Renderer::bounds() const {
    if (worldSpaceBounds()) {
        _worldBounds = localBounds();
        return _worldBounds;
    }
    const Transform* t = transform();
    const std::uint64_t v = t->worldVersion(), c = contentVersion();
    // A move of the transform or a change of content forces a recompute; otherwise the matrix
    // product made earlier is returned.
    if (v != _boundsVersion || c != _boundsMeshVersion) {
        _worldBounds = localBounds().Transformed(t->localToWorldMatrix());
        _boundsVersion = v;
        _boundsMeshVersion = c;
    }
    return _worldBounds;
}

}  // namespace engine
