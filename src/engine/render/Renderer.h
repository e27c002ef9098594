#pragma once
// What makes an object visible: the base of mesh renderers, particle systems and trails.
//
// A renderer is a component, not a behaviour: switching an object's behaviours off (as a culler
// does while the object is unseen) never switches its renderer off. Its visibility is the engine's
// own frustum test against its world bounds, so it works headless too; the behaviours of the
// renderer's object hear OnBecameVisible / OnBecameInvisible when it changes.
//
// Materials: `materials` are shared assets. material() gives this renderer its own copy of the first
// (made on first use), so a tint or fade never touches the shared asset or other renderers.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RecycledBlocks.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

template <typename T> struct Schema;

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;
    static void Describe(Schema<Renderer>& s);

    bool enabled = true;
    RecycledVector<std::shared_ptr<Material>> materials;  // recycled: effects are copied while a level runs

    bool isVisible() const { return _visible; }
    // Drawn this frame: enabled, on an active object.
    bool isDrawn() const;
    void SetEnabled(bool value) { enabled = value; }

    // This renderer's own copy of its first material (made from the shared one on first use; it has
    // no asset path of its own: the shared one it came from is kept beside it).
    Material* material();
    // Back to the shared material when this renderer's own copy looks just like it again (a fade that
    // has ended), so the copy's memory serves the next one; the picture stays the same.
    void ReleaseMaterialIfUnchanged();
    std::shared_ptr<Material> sharedMaterial() const { return materials.empty() ? nullptr : materials.front(); }
    // Replaces the first material (and drops an instance made from the previous one).
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
    // Shorthands game code uses for fades and tints: the first material's colour.
    Color color() { return material() ? material()->color : Color::White(); }
    void SetColor(Color c) {
        if (Material* m = material()) m->SetColor(c);
    }

    // World-space bounds (cached against the transform's version).
    const Bounds& bounds() const;
    virtual Bounds localBounds() const = 0;
    // Renderers that live in world space (particles, trails) have world bounds of their own.
    virtual bool worldSpaceBounds() const { return false; }

    // Every live renderer. The order is creation order until renderers are destroyed: a destroyed
    // one's place is taken by the last, so destroying any number of them stays linear.
    static const std::vector<Renderer*>& all();
    // Whether `r` still names a live renderer (it may point at one destroyed since).
    static bool IsLive(const Renderer* r);
    // Those seen at the last visibility pass (isVisible()), in that pass's order: a few hundred
    // where all() holds thousands of pooled ones. A renderer destroyed since is not in it.
    static const std::vector<Renderer*>& seen();
    // Changes whenever a renderer is made or destroyed (so whenever all() changes).
    static std::uint64_t registryVersion();
    // On an object that is active and no template: drawn unless switched off (`enabled`).
    bool onDrawnObject() const;

private:
    friend class RenderSystem;
    // The visibility pass's: the seen list becomes those of `candidates` now visible.
    static void SetSeen(const std::vector<Renderer*>& candidates);
    // Room in the registry and the seen list for this many renderers, so that effects made in a
    // level's frames find it there.
    static void KeepRoom(std::size_t renderers);
    std::size_t _registryIndex = 0;
    bool _visible = false;
    mutable Bounds _worldBounds;
    mutable std::uint64_t _boundsVersion = 0;
    mutable std::uint64_t _boundsMeshVersion = 0;
    std::shared_ptr<Material> _instanceOf;  // the shared material the instance was copied from
protected:
    virtual std::uint64_t contentVersion() const { return 0; }
};

}  // namespace engine

// The mesh renderers, one header each; including this header brings them (MeshRenderer.h brings
// SkinnedMeshRenderer.h).
#include "engine/render/MeshRenderer.h"
