#pragma once
// The OpenGL 3.3 core / GLES 3.0 backend: one instanced draw per batch of the render queue, blended
// work back to front, the overlay last. Mesh buffers are made on first use and kept per mesh id;
// buffers of meshes not drawn for a while are freed.
#include <set>
#include <tuple>
#include <unordered_map>

#include "engine/render/RenderBackend.h"
#include "engine/render/gl/GlApi.h"

namespace engine {

class GlRenderer : public RenderBackend {
public:
    GlRenderer() = default;
    ~GlRenderer() override;
    // Compiles the shaders and makes the streaming buffers; false (with a log line) when it cannot.
    bool Init();

    void BeginFrame(int width, int height) override;
    void DrawCamera(const CameraView& view, const RenderQueue& queue, const FrameLighting& lighting) override;
    // Front's opaque work first in the near half of the depth range, back's whole picture behind it
    // in the far half (the depth test keeps it off what is already covered), then front's blended work.
    void DrawCameraOver(const CameraView& back, const RenderQueue& backQueue, const CameraView& front, const RenderQueue& frontQueue,
                        const FrameLighting& lighting) override;
    void DrawOverlay(const DrawList2D& list, int width, int height) override;
    void EndFrame() override;
    int drawCalls() const override { return _lastDrawCalls; }
    // One draw of a triangle that covers no pixel in each program and state these materials can
    // draw in (the opaque pass, the blended one, with or without fog) not drawn in before: a
    // software driver compiles its code for a program and state at the first draw in it. The
    // meshes' buffers are made, and the overlay is drawn once with every corner at one point, which
    // uploads its pictures and draws in its programs and states.
    void Prepare(const ScenePreparation& scene) override;
    std::size_t preparedStates() const { return _prepared.size(); }
    std::size_t meshBuffers() const { return _meshes.size(); }

    // Compiles and links one program; the error log goes to `error`. 0 on failure.
    static unsigned BuildProgram(const char* vertexBody, const char* fragmentBody, bool es, std::string* error);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
        std::uint64_t version = 0;
        long lastUsed = 0;
    };
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, lightDir = -1, lightColor = -1, ambientSky = -1, ambientGround = -1, lit = -1,
              emission = -1, grain = -1, cameraPos = -1, fogColor = -1, fogRange = -1, screen = -1,
              texture = -1, depthRange = -1, uvScale = -1;
    };
    // Where a pass's depths land in the depth buffer: scale and offset of clip z (see the shaders).
    struct DepthRange {
        float scale = 1.0f, offset = 0.0f;
        static DepthRange Window(float lo, float hi) { return {hi - lo, hi + lo - 1.0f}; }
    };
    void Clear(const Camera& camera);
    void BeginPasses();
    // A queue's instances and particle vertices, uploaded once a frame however many passes draw it.
    struct QueueBuffers {
        GLuint instanceVbo = 0, dynamicVao = 0, dynamicVbo = 0;
        std::size_t instanceCapacity = 0, dynamicCapacity = 0;
    };
    void MakeQueueBuffers(QueueBuffers& b);
    // Uploads the queue into b; the passes drawn next read from b until another Use.
    void StreamQueue(const RenderQueue& queue, QueueBuffers& b);
    void Use(const QueueBuffers& b) { _drawing = &b; }
    void SetCommon(const Program& p, const CameraView& view, const FrameLighting& l, DepthRange range);
    // What the previous batch of a pass left bound, so the next sets only what differs.
    struct PassBinding {
        const Program* program = nullptr;
        std::uint32_t state = ~0u;
    };
    // Binds the program and the material's state for one batch; true when the state was set anew.
    bool Bind(PassBinding& bound, const Program& p, const Material& m, const CameraView& view, const FrameLighting& l,
              DepthRange range, bool blendedPass);
    void DrawMeshBatch(const DrawBatch& b);
    void DrawOpaque(const CameraView& view, const RenderQueue& queue, const FrameLighting& l, DepthRange range);
    void DrawBlended(const CameraView& view, const RenderQueue& queue, const FrameLighting& l, DepthRange range);
    GpuMesh& Upload(const Mesh& mesh);
    void SetState(const Material& m, bool blendedPass);
    void SetFog(const Program& p, const CameraView& view, const FrameLighting& l, const Material& m);
    static Program Locate(GLuint id);
    void DeleteAll();

    // The mesh program built for what a material needs (see MeshProgram).
    const Program& MeshProgram(const CameraView& view, const FrameLighting& l, const Material& m) const;
    Program _mesh, _meshFog, _meshGrain, _dynamic, _overlay, _overlayPlain;
    // The main camera's queue and the one drawn behind it (see DrawCameraOver).
    QueueBuffers _front, _back;
    const QueueBuffers* _drawing = &_front;
    GLuint _overlayVao = 0, _overlayVbo = 0, _overlayIbo = 0;
    std::size_t _overlayVCapacity = 0, _overlayICapacity = 0;
    std::unordered_map<std::uint64_t, GpuMesh> _meshes;
    // Program, pass (blended or not), blend mode, culling: the states drawn in (see Prepare).
    using DrawnState = std::tuple<const Program*, bool, int, bool>;
    std::set<DrawnState> _prepared;
    Mesh _point;  // one triangle with its corners at one point
    long _frame = 0;
    int _drawCalls = 0, _lastDrawCalls = 0;
    int _width = 1, _height = 1;
};

}  // namespace engine
