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
    Bounds localBounds() const override { return mesh ? mesh->bounds : Bounds{}; }

protected:
    std::uint64_t contentVersion() const override { return mesh ? mesh->id * 1000003u + mesh->version : 0; }
};

}  // namespace engine

#include "engine/render/SkinnedMeshRenderer.h"
