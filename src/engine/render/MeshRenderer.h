#pragma once
// Draws a mesh with the renderer's materials at its object's placement.
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

template <typename T> struct Schema;

class MeshRenderer : public Renderer {
public:
    static void Describe(Schema<MeshRenderer>& s);
    std::shared_ptr<Mesh> mesh;
    // A plainer mesh drawn instead once the renderer's bounds are all further than farDistance
    // from the camera (0: never): a software rasteriser pays for every triangle, seen small or not.
    // Only the drawing changes; bounds, visibility and colliders keep to `mesh`.
    std::shared_ptr<Mesh> farMesh;
    float farDistance = 0.0f;

    // The mesh to draw for a camera at squared distance `nearest2` from the nearest point of the bounds.
    const Mesh* MeshAt(float nearest2) const {
        return farMesh && farDistance > 0.0f && nearest2 > farDistance * farDistance ? farMesh.get() : mesh.get();
    }
    Bounds localBounds() const override { return mesh ? mesh->bounds : Bounds{}; }

protected:
    std::uint64_t contentVersion() const override { return mesh ? mesh->id * 1000003u + mesh->version : 0; }
};

}  // namespace engine

#include "engine/render/SkinnedMeshRenderer.h"
