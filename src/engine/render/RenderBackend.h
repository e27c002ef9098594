#pragma once
// What a GPU backend supplies to the render system. The render system decides what is seen and in
// which order; the backend only draws. Owned by the render system; called on the main thread with
// its graphics context current.
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderQueue.h"

namespace engine {

// What a scene's load hands the backend to make ready.
struct ScenePreparation {
    // The materials of its mesh renderers, and of its particles and trails (pooled ones too).
    std::vector<const Material*> meshMaterials, dynamicMaterials;
    // The near and far meshes of every mesh renderer, pooled ones too.
    std::vector<const Mesh*> meshes;
    // Its interface as the load leaves it (the overlay's programs and pictures); may be null.
    const DrawList2D* overlay = nullptr;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void BeginFrame(int width, int height) = 0;
    // Clears as the camera's flags say, then draws the queue.
    virtual void DrawCamera(const CameraView& view, const RenderQueue& queue, const FrameLighting& lighting) = 0;
    // The picture of DrawCamera(back) then DrawCamera(front), where `front` clears only the depth (a
    // world drawn over a sky camera's picture). A backend may draw front's opaque work first and
    // back's only where that left room, so that a software rasteriser shades each pixel once.
    virtual void DrawCameraOver(const CameraView& back, const RenderQueue& backQueue, const CameraView& front, const RenderQueue& frontQueue,
                                const FrameLighting& lighting) {
        DrawCamera(back, backQueue, lighting);
        DrawCamera(front, frontQueue, lighting);
    }
    virtual void DrawOverlay(const DrawList2D& list, int width, int height) = 0;
    virtual void EndFrame() = 0;
    virtual int drawCalls() const = 0;  // of the last frame
    // Called at a scene's load with what its first frames would otherwise meet for the first time
    // (see ScenePreparation): makes ready what a driver does on the first draw in each state and
    // on a buffer's or texture's first use. Draws nothing that shows. Optional.
    virtual void Prepare(const ScenePreparation& scene) { (void)scene; }
};

}  // namespace engine
