#pragma once
// The rendering phase of the frame. Every mode runs it, headless too:
//   1. particles and trails advance;
//   2. visibility: each renderer's world bounds against the frustum of every enabled camera whose
//      culling mask holds the renderer's layer; changes raise OnBecameVisible / OnBecameInvisible on
//      every behaviour of the renderer's object (a renderer switched off or deactivated while seen
//      becomes invisible);
//   3. each enabled camera in depth order: draw (when a GPU backend is attached; not for a camera
//      a later one clears over), then Camera::endCameraRendering and the camera's OnPostRender;
//   4. the screen-space overlay over everything; the overlay list is then cleared for the next frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/System.h"
#include "engine/render/Bounds.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderQueue.h"

namespace engine {

class Camera;
class Renderer;
class Behaviour;

class RenderSystem : public System {
public:
    static RenderSystem& Get();

    void SetBackend(std::unique_ptr<RenderBackend> backend) { _backend = std::move(backend); }
    RenderBackend* backend() const { return _backend.get(); }

    void Render() override;
    void KeepRoom() override;
    // Hands the backend every material and mesh the new scene's renderers draw with, and the
    // overlay as the load left it (see RenderBackend::Prepare).
    void SceneActivated() override;
    // Steps 1 and 2 alone (tests, and every Render).
    void Simulate(float dt);
    void UpdateVisibility();

    // The last frame's figures.
    int drawCalls() const { return _backend ? _backend->drawCalls() : 0; }
    std::size_t visibleCount() const { return _visibleCount; }
    const RenderQueue& lastQueue() const { return _queue; }

private:
    void Notify(Renderer* r, bool visible);
    // The renderers a visibility pass looks at: those on active objects and those still seen. Most
    // of a level's renderers sit in pools, inactive; the list is rebuilt only when some object's
    // activation or the set of renderers changed.
    void RefreshCandidates();
    static bool ClearsColour(const Camera& c);
    std::unique_ptr<RenderBackend> _backend;
    std::vector<Camera*> _cameras;
    std::vector<Frustum> _frusta;
    std::vector<std::vector<Renderer*>> _seenBy;
    std::vector<Renderer*> _changed;
    std::vector<Renderer*> _candidates;
    std::uint64_t _candidatesActivation = 0, _candidatesRegistry = 0;
    bool _candidatesValid = false;
    std::vector<Behaviour*> _listeners;
    RenderQueue _queue;
    RenderQueue _heldQueue;  // a camera's held back to be drawn under the next (see Render)
    std::size_t _visibleCount = 0;
};

// Registers the mesh and material loaders (idempotent; the render service does it at start-up).
void RegisterRenderAssetLoaders();

}  // namespace engine
