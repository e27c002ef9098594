#pragma once
// One camera's draw list, built on the CPU and handed to the GPU backend: opaque mesh instances
// grouped into batches of the same mesh and material state (one instanced draw each, the colour per
// instance), then blended work sorted back to front: transparent meshes, particles and trails (the
// last two as world-space triangles). Headless code can build and inspect it; nothing here draws.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;
class Renderer;

struct CameraView {
    const Camera* camera = nullptr;
    mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    vec3 position{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    int width = 1, height = 1;
    bool useFog = true;
    static CameraView Of(const Camera& camera, int width, int height);
};

struct FrameLighting {
    vec3 lightDirection{0.3f, -0.8f, 0.5f};  // the way the light travels (normalised by FromScene)
    vec3 lightColor{1.0f};
    vec3 ambientSky{0.6f, 0.68f, 0.8f};
    vec3 ambientGround{0.45f, 0.45f, 0.5f};
    bool fog = false;
    vec3 fogColor{0.8f, 0.88f, 0.97f};
    float fogStart = 40.0f, fogEnd = 160.0f;
    static FrameLighting FromScene();
};

struct InstanceData {
    mat4 model;
    vec4 color;
};

struct DynamicVertex {
    vec3 position;
    vec2 uv;  // −1 … 1 across a particle's disc; (0, 0) draws solid
    vec4 color;
};

struct DrawBatch {
    const Mesh* mesh = nullptr;         // null: dynamic geometry
    const Material* material = nullptr;  // state (lit, blend, fog, culling); colours are per instance
    std::uint32_t firstInstance = 0, instanceCount = 0;
    std::uint32_t firstVertex = 0, vertexCount = 0;  // dynamic geometry, or the mesh's vertices drawn
    float depth = 0.0f;                               // distance along the view, for sorting
};

class RenderQueue {
public:
    // Opaque work is drawn in bands of this many units along the view, nearest first; inside a
    // band, one instanced batch per mesh and state.
    static constexpr float kOpaqueBand = 6.0f;
    // Blended depth given to a piece whose bounds hold the camera (plus its size): beyond any scene.
    static constexpr float kSurroundingDepth = 1.0e6f;
    std::vector<InstanceData> instances;
    std::vector<DynamicVertex> dynamicVertices;
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> blended;

    // Reuses its buffers: no allocation once they have grown to the scene's size. Meshes lying wholly
    // beyond the fog's end (when this camera has fog) are left out: they would draw as pure fog. A
    // mesh kept in chunks draws only the chunks inside the view (and before the fog's end).
    void Build(const CameraView& view, const std::vector<Renderer*>& visible, const FrameLighting* lighting = nullptr);
    std::size_t drawCalls() const { return opaque.size() + blended.size(); }
    // True when the last Build found an opaque mesh closing round the camera (a backdrop dome at
    // full alpha, `Mesh::enclosure`): it covers every pixel, so nothing drawn behind this camera's
    // picture can show, and what lies wholly beyond the dome was left out of the queue.
    bool coversView() const { return _cover != nullptr; }

    static const Material& DefaultMaterial();
    static const Material& DefaultParticleMaterial();

private:
    struct Item {
        std::uint64_t key;
        const Mesh* mesh;
        const Material* material;
        mat4 model;
        vec4 color;
        float depth;
        std::uint32_t firstVertex, vertexCount;  // the mesh's triangles drawn
        bool behindAll = false;                   // the dome covering the view: drawn last
    };
    // Sets _cover: the smallest such dome this view is inside of, or null.
    void FindCover(const CameraView& view, const std::vector<Renderer*>& visible);
    void AddParticles(const CameraView& view, const class ParticleSystem& ps, const Material& m);
    void AddTrail(const CameraView& view, const class TrailRenderer& tr, const Material& m);
    std::vector<Item> _opaqueItems;
    std::vector<Item> _blendedItems;
    std::vector<DrawBatch> _dynamic;
    std::vector<std::size_t> _order;
    const Renderer* _cover = nullptr;
    vec3 _coverCentre{0.0f};
    float _coverOuter = 0.0f;
};

}  // namespace engine
