/*
 * Draws render queues and the 2D overlay through the loaded GL table, keeping meshes, textures and
 * programs on the GPU between frames. Init builds the programs and streaming buffers; BeginFrame
 * opens a frame, the camera and overlay draws fill it, and EndFrame closes it and now and then
 * drops idle meshes. Meshes and textures are uploaded when a draw first needs them and again when
 * their version differs from the copy's. Instances and dynamic vertices are streamed for each
 * queue, and the mesh and dynamic draws read them through _drawing.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {

// Meshes not drawn for this many frames give their buffers back (a level's pieces come and go).
constexpr long kMeshIdleFrames = 600;

// Returns the shader's name, or 0 after deleting a shader that failed, with the driver's log in
// `error` when one is given. GL never gives 0 to a shader, so callers need test only the result.
GLuint Compile(GLenum kind, const std::string& source, std::string* error) {
    auto& g = gl::api();
    const GLuint s = g.CreateShader(kind);
    const char* src = source.c_str();
    g.ShaderSource(s, 1, &src, nullptr);
    g.CompileShader(s);
    GLint ok = 0;
    g.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        g.GetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        g.DeleteShader(s);
        return 0;
    }
    return s;
}

// Points attributes 3 to 6 at the four columns of the model matrix and 7 at the colour, in the
// bound array buffer and for the bound vertex array. The batch's start goes into the byte offsets
// because GL 3.3 and GLES 3.0 have no draw call that takes a first instance.
void InstancePointers(std::size_t firstInstance) {
    auto& g = gl::api();
    const std::size_t base = firstInstance * sizeof(InstanceData);
    for (GLuint i = 0; i < 4; ++i)
        g.VertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + i * sizeof(vec4)));
    g.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<const void*>(base + offsetof(InstanceData, color)));
}

// Grows a streaming buffer when needed and replaces its contents (orphaning the old storage).
void Stream(GLenum target, GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    auto& g = gl::api();
    g.BindBuffer(target, buffer);
    if (bytes > capacity) {
        // At least doubling keeps growth rare: a capacity of 1000 asked for 1100 becomes 2000, and
        // asked for 5000 becomes 5000.
        capacity = std::max(bytes, capacity * 2);
        g.BufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Allocating the same size again gives fresh storage, so the write below need not wait for
        // draws still reading the old contents.
        g.BufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) g.BufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// The bound texture gets t's pixels (rows [first, first + rows) of them, into a copy already of
// t's size, when `sub`). Coverage is kept as one channel that samples as white with that alpha;
// WebGL2 has no texture swizzle, so there it is widened to RGBA for the upload only.
void UploadTexture(const Texture2D& t, const std::uint8_t* pixels, bool sub = false, int first = 0, int rows = 0) {
    auto& g = gl::api();
    if (!sub) rows = t.height;
    // Rows are tightly packed: a one-channel picture 5 pixels wide has 5-byte rows, which GL's
    // default alignment of 4 would step through as 8.
    g.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto put = [&](GLint internal, GLenum format, const void* data) {
        if (sub)
            g.TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, t.width, rows, format, GL_UNSIGNED_BYTE, data);
        else
            g.TexImage2D(GL_TEXTURE_2D, 0, internal, t.width, t.height, 0, format, GL_UNSIGNED_BYTE, data);
    };
    if (t.format == Texture2D::Format::Rgba8) {
        put(GL_RGBA8, GL_RGBA, pixels);
        return;
    }
#ifdef __EMSCRIPTEN__
    const std::size_t count = std::size_t(t.width) * std::size_t(rows);
    std::vector<std::uint8_t> rgba(count * 4, 255);
    for (std::size_t i = 0; i < count; ++i) rgba[4 * i + 3] = pixels[i];
    put(GL_RGBA8, GL_RGBA, rgba.data());
#else
    put(GL_R8, GL_RED, pixels);
    // Swizzle belongs to the texture object, so a partial upload finds it already set by the whole
    // one.
    if (sub) return;
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
#endif
}

// A texture whose rows are made on demand (a glyph atlas): the rows changed since the copy's
// version when the copy is of it and of this height, otherwise every row, made for the upload only.
void UploadRows(Texture2D& t) {
    // The changed range leads from changedSince to the current version, so it serves only a copy
    // standing exactly at changedSince. With changedSince 4, changedFirst 10 and changedEnd 20, a
    // copy at version 4 is sent ten rows, while one at version 3 is sent the full height.
    const bool whole = t.gpuVersion == 0 || t.gpuVersion != t.changedSince || t.gpuRows != t.height;
    const int first = whole ? 0 : std::clamp(t.changedFirst, 0, t.height);
    const int end = whole ? t.height : std::clamp(t.changedEnd, first, t.height);
    if (end > first) {
        std::vector<std::uint8_t> rows(std::size_t(t.width) * std::size_t(end - first) * t.bytesPerPixel());
        t.makeRows(first, end - first, rows.data());
        UploadTexture(t, rows.data(), !whole, first, end - first);
    }
    t.gpuRows = t.height;
    t.changedSince = t.version;
    t.changedFirst = t.changedEnd = 0;
}

// Which picture each texture name belongs to, for all renderers of the process. A Texture2D keeps
// its handle after DeleteAll has deleted the texture, so DrawOverlay asks here whether the handle
// is still its own. The pointers are compared, not followed.
std::unordered_map<GLuint, const Texture2D*>& TextureOwners() {
    static std::unordered_map<GLuint, const Texture2D*> owners;
    return owners;
}

}  // namespace

// Returns a linked program, or 0 after deleting what was made on the way. DeleteShader only marks
// a shader that is attached, and it goes with its program, so both can be given up before the link
// result is read.
unsigned GlRenderer::BuildProgram(const char* vertexBody, const char* fragmentBody, bool es, std::string* error) {
    auto& g = gl::api();
    const GLuint vs = Compile(GL_VERTEX_SHADER, gl::WithHeader(vertexBody, es), error);
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, gl::WithHeader(fragmentBody, es), error);
    if (!fs) {
        g.DeleteShader(vs);
        return 0;
    }
    const GLuint p = g.CreateProgram();
    g.AttachShader(p, vs);
    g.AttachShader(p, fs);
    g.LinkProgram(p);
    g.DeleteShader(vs);
    g.DeleteShader(fs);
    GLint ok = 0;
    g.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        g.GetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("link: ") + log;
        g.DeleteProgram(p);
        return 0;
    }
    return p;
}

// A uniform the program lacks, or the driver dropped as unused, gets -1. SetFog and SetCommon test
// some of these before writing; GL ignores a write to -1 for the rest.
GlRenderer::Program GlRenderer::Locate(GLuint id) {
    auto& g = gl::api();
    Program p;
    p.id = id;
    p.viewProj = g.GetUniformLocation(id, "u_viewProj");
    p.lightDir = g.GetUniformLocation(id, "u_lightDir");
    p.lightColor = g.GetUniformLocation(id, "u_lightColor");
    p.ambientSky = g.GetUniformLocation(id, "u_ambientSky");
    p.ambientGround = g.GetUniformLocation(id, "u_ambientGround");
    p.lit = g.GetUniformLocation(id, "u_lit");
    p.emission = g.GetUniformLocation(id, "u_emission");
    p.grain = g.GetUniformLocation(id, "u_grain");
    p.cameraPos = g.GetUniformLocation(id, "u_cameraPos");
    p.fogColor = g.GetUniformLocation(id, "u_fogColor");
    p.fogRange = g.GetUniformLocation(id, "u_fogRange");
    p.screen = g.GetUniformLocation(id, "u_screen");
    p.texture = g.GetUniformLocation(id, "u_texture");
    p.depthRange = g.GetUniformLocation(id, "u_depthRange");
    p.uvScale = g.GetUniformLocation(id, "u_uvScale");
    return p;
}

bool GlRenderer::Init() {
    auto& g = gl::api();
    if (!g.loaded) {
        Log::Error("Renderer: no OpenGL entry points are loaded.");
        return false;
    }
    // The order must match gl::Shaders(), whose entry i is built into slot i, and that list may
    // not be longer than this one.
    Program* programs[] = {&_mesh, &_meshFog, &_meshGrain, &_dynamic, &_overlay, &_overlayPlain};
    const auto& shaders = gl::Shaders();
    for (std::size_t i = 0; i < shaders.size(); ++i) {
        std::string error;
        const GLuint id = BuildProgram(shaders[i].vertex, shaders[i].fragment, g.es, &error);
        if (!id) {
            Log::Error(std::string("Renderer: the ") + shaders[i].name + " shader does not build: " + error);
            DeleteAll();
            return false;
        }
        *programs[i] = Locate(id);
    }
    // Every program is built; a driver may now drop its shader compiler (Mesa keeps its GLSL
    // built-in functions, several MiB, until told so). A later build would simply load it again.
    if (g.ReleaseShaderCompiler) g.ReleaseShaderCompiler();
    MakeQueueBuffers(_front);
    MakeQueueBuffers(_back);

    g.GenVertexArrays(1, &_overlayVao);
    g.GenBuffers(1, &_overlayVbo);
    g.GenBuffers(1, &_overlayIbo);
    g.BindVertexArray(_overlayVao);
    g.BindBuffer(GL_ARRAY_BUFFER, _overlayVbo);
    // The element buffer binding is stored in the vertex array, unlike the array buffer's.
    g.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo);
    for (GLuint a = 0; a < 3; ++a) g.EnableVertexAttribArray(a);
    g.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<const void*>(offsetof(Vertex2D, position)));
    g.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<const void*>(offsetof(Vertex2D, uv)));
    g.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<const void*>(offsetof(Vertex2D, color)));
    g.BindVertexArray(0);

    if (g.GetError() != GL_NO_ERROR) Log::Warning("Renderer: the GL driver reported an error while setting up.");
    return true;
}

// Makes one queue's streaming buffers. There are two sets because DrawCameraOver alternates
// between two queues, and each must keep its data until its blended work is drawn. The instance
// buffer has no vertex array here: InstancePointers ties it to each mesh's own array at the draw.
void GlRenderer::MakeQueueBuffers(QueueBuffers& b) {
    auto& g = gl::api();
    g.GenBuffers(1, &b.instanceVbo);
    g.GenVertexArrays(1, &b.dynamicVao);
    g.GenBuffers(1, &b.dynamicVbo);
    g.BindVertexArray(b.dynamicVao);
    g.BindBuffer(GL_ARRAY_BUFFER, b.dynamicVbo);
    for (GLuint a = 0; a < 3; ++a) g.EnableVertexAttribArray(a);
    g.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), reinterpret_cast<const void*>(offsetof(DynamicVertex, position)));
    g.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), reinterpret_cast<const void*>(offsetof(DynamicVertex, uv)));
    g.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), reinterpret_cast<const void*>(offsetof(DynamicVertex, color)));
}

GlRenderer::~GlRenderer() { DeleteAll(); }

// Releases the GL objects and zeroes their names, so a second call, such as the destructor's after
// a failed Init, finds nothing left to free. Textures go for the whole process, not just those
// this renderer uploaded. The GL table must still be loaded and the context current, so a renderer
// has to be destroyed before Unload.
void GlRenderer::DeleteAll() {
    auto& g = gl::api();
    if (!g.loaded) return;  // the context is already gone
    for (auto& [id, m] : _meshes) {
        g.DeleteBuffers(1, &m.vbo);
        g.DeleteVertexArrays(1, &m.vao);
    }
    _meshes.clear();
    for (auto it = TextureOwners().begin(); it != TextureOwners().end();) {
        g.DeleteTextures(1, &it->first);
        it = TextureOwners().erase(it);
    }
    for (GLuint* b : {&_front.instanceVbo, &_front.dynamicVbo, &_back.instanceVbo, &_back.dynamicVbo, &_overlayVbo, &_overlayIbo})
        if (*b) g.DeleteBuffers(1, b), *b = 0;
    for (GLuint* v : {&_front.dynamicVao, &_back.dynamicVao, &_overlayVao})
        if (*v) g.DeleteVertexArrays(1, v), *v = 0;
    for (Program* p : {&_mesh, &_meshFog, &_meshGrain, &_dynamic, &_overlay, &_overlayPlain})
        if (p->id) g.DeleteProgram(p->id), p->id = 0;
}

// Returns the GPU copy of a mesh, filling it when there is none or the mesh's version has changed;
// a new version reuses the vertex array and buffer. The call also stamps lastUsed, which keeps
// EndFrame from dropping a mesh still being drawn. The vertex array is bound only when it is
// created, so callers bind it themselves.
GlRenderer::GpuMesh& GlRenderer::Upload(const Mesh& mesh) {
    auto& g = gl::api();
    GpuMesh& m = _meshes[mesh.id];
    if (!m.vao || m.version != mesh.version) {
        if (!m.vao) {
            g.GenVertexArrays(1, &m.vao);
            g.GenBuffers(1, &m.vbo);
            g.BindVertexArray(m.vao);
            g.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
            for (GLuint a = 0; a < 8; ++a) g.EnableVertexAttribArray(a);
            g.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
            g.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
            g.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
            // Attributes 3 to 7 advance once per instance instead of once per vertex; their
            // pointers come from InstancePointers before each draw.
            for (GLuint a = 3; a < 8; ++a) g.VertexAttribDivisor(a, 1);
        }
        // The mesh's own copy of its vertices is the renderer's to let go once the driver holds one.
        auto& owned = const_cast<Mesh&>(mesh);
        // Must come before the size and data are read, as an earlier upload may have released the
        // vertices.
        owned.RestoreVertices();
        g.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        g.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(), GL_STATIC_DRAW);
        m.count = GLsizei(mesh.vertices.size());
        m.version = mesh.version;
        owned.ReleaseVertices();
    }
    m.lastUsed = _frame;
    return m;
}

void GlRenderer::BeginFrame(int width, int height) {
    auto& g = gl::api();
    _width = std::max(1, width);
    _height = std::max(1, height);
    _drawCalls = 0;
    g.BindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    g.Viewport(0, 0, _width, _height);
    // Nothing may show through from an earlier frame where no camera clears.
    g.DepthMask(GL_TRUE);
    // Clears obey the write masks, so colour and depth writes are both opened first.
    g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g.ClearColor(0, 0, 0, 1);
    g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::SetState(const Material& m, bool blendedPass) {
    auto& g = gl::api();
    if (m.doubleSided) g.Disable(GL_CULL_FACE);
    else g.Enable(GL_CULL_FACE);
    if (blendedPass) {
        g.Enable(GL_BLEND);
        // Additive adds alpha-weighted colour to the target. The other mode takes source alpha at
        // full weight, so an opaque target stays opaque: alpha 0.5 over 1.0 gives 0.5 + 0.5 = 1.0,
        // where the colour factors would give 0.25 + 0.5 = 0.75.
        if (m.blend == BlendMode::Additive) g.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        else g.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        g.Disable(GL_BLEND);
    }
}

void GlRenderer::SetFog(const Program& p, const CameraView& view, const FrameLighting& l, const Material& m) {
    auto& g = gl::api();
    if (p.fogRange >= 0) {
        const bool fog = l.fog && view.useFog && m.fog;
        // The share (d - start) / (end - start) as one multiply and add a pixel; a fog that starts
        // where it ends turns full at once.
        const float scale = fog ? 1.0f / std::max(l.fogEnd - l.fogStart, 1e-4f) : 0.0f;
        // Fog from 20 to 120 gives scale 0.01 and offset -0.2, so distance 70 yields 0.5. Without
        // fog both are 0, and so is the share at any distance.
        g.Uniform2f(p.fogRange, scale, fog ? -l.fogStart * scale : 0.0f);
        // Additive work fades to black, which adds nothing; fading to the fog colour would add
        // that colour on top of the scene behind.
        const vec3 target = m.blend == BlendMode::Additive ? vec3(0.0f) : l.fogColor;
        g.Uniform3f(p.fogColor, target.x, target.y, target.z);
    }
    if (p.lit >= 0) g.Uniform1f(p.lit, m.lit ? 1.0f : 0.0f);
    if (p.emission >= 0) g.Uniform1f(p.emission, m.emission);
    if (p.grain >= 0) g.Uniform1f(p.grain, m.grain);
}

// Clears what the camera's flags ask for; a skybox camera gets its background colour, like a solid
// one. Depth writes go on first because GL's depth clear has no effect without them.
void GlRenderer::Clear(const Camera& cam) {
    auto& g = gl::api();
    g.DepthMask(GL_TRUE);
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            const Color& c = cam.backgroundColor;
            g.ClearColor(c.r, c.g, c.b, c.a);
            g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth: g.Clear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
}

void GlRenderer::BeginPasses() {
    auto& g = gl::api();
    g.Enable(GL_DEPTH_TEST);
    g.DepthFunc(GL_LEQUAL);
    // Our world is left-handed and the view flips z, so outward faces wind clockwise on screen.
    g.FrontFace(GL_CW);
    g.CullFace(GL_BACK);
}

void GlRenderer::StreamQueue(const RenderQueue& queue, QueueBuffers& b) {
    Stream(GL_ARRAY_BUFFER, b.instanceVbo, b.instanceCapacity, queue.instances.data(), queue.instances.size() * sizeof(InstanceData));
    if (!queue.dynamicVertices.empty())
        Stream(GL_ARRAY_BUFFER, b.dynamicVbo, b.dynamicCapacity, queue.dynamicVertices.data(), queue.dynamicVertices.size() * sizeof(DynamicVertex));
    // Comes last, so after two queues are streamed the second one's buffers are those drawn from.
    Use(b);
}

// Makes a program current and writes what stays fixed for one camera's pass. Uniform values live
// in the program, so one that was last used for another camera still holds that camera's matrix
// and position until this runs.
void GlRenderer::SetCommon(const Program& p, const CameraView& view, const FrameLighting& l, DepthRange range) {
    auto& g = gl::api();
    g.UseProgram(p.id);
    g.UniformMatrix4fv(p.viewProj, 1, GL_FALSE, &view.viewProjection[0][0]);
    g.Uniform2f(p.depthRange, range.scale, range.offset);
    g.Uniform3f(p.cameraPos, view.position.x, view.position.y, view.position.z);
    if (p.lightDir >= 0) {
        g.Uniform3f(p.lightDir, l.lightDirection.x, l.lightDirection.y, l.lightDirection.z);
        g.Uniform3f(p.lightColor, l.lightColor.x, l.lightColor.y, l.lightColor.z);
        g.Uniform3f(p.ambientSky, l.ambientSky.x, l.ambientSky.y, l.ambientSky.z);
        g.Uniform3f(p.ambientGround, l.ambientGround.x, l.ambientGround.y, l.ambientGround.z);
    }
}

void GlRenderer::DrawMeshBatch(const DrawBatch& b) {
    auto& g = gl::api();
    GpuMesh& m = Upload(*b.mesh);
    g.BindVertexArray(m.vao);
    // Attribute pointers capture the array buffer bound when they are set, and Upload may have
    // bound the mesh's own, so the instance buffer is bound between the two.
    g.BindBuffer(GL_ARRAY_BUFFER, _drawing->instanceVbo);
    InstancePointers(b.firstInstance);
    // The batch's range of the mesh (all of it, or the chunks its camera sees).
    const GLsizei count = std::clamp(m.count - GLsizei(b.firstVertex), GLsizei(0), GLsizei(b.vertexCount));
    // A batch wanting 300 vertices from 900 on, of a mesh that has 1000, draws 100; one that
    // starts past the end draws none.
    g.DrawArraysInstanced(GL_TRIANGLES, GLint(b.firstVertex), count, GLsizei(b.instanceCount));
    ++_drawCalls;
}

// Grain is tested first, so a grained material keeps its program with or without fog. Otherwise
// the fog program is taken only when the lighting, the camera and the material all want fog.
const GlRenderer::Program& GlRenderer::MeshProgram(const CameraView& view, const FrameLighting& l, const Material& m) const {
    if (m.grain > 0.0f) return _meshGrain;
    return l.fog && view.useFog && m.fog ? _meshFog : _mesh;
}

// Brings GL to a batch's program and material, skipping what the pass's last batch left in place,
// and returns whether material state was written. A change of program resets the remembered key to
// ~0u, because the new program's uniforms lack this material's values. Materials A, A, B under one
// program cost two state changes. Materials with equal stateKey() count as the same, so the key
// must cover all that SetState and SetFog read.
bool GlRenderer::Bind(PassBinding& bound, const Program& p, const Material& m, const CameraView& view,
                      const FrameLighting& l, DepthRange range, bool blendedPass) {
    if (bound.program != &p) {
        SetCommon(p, view, l, range);
        bound = {&p, ~0u};
    }
    if (m.stateKey() == bound.state) return false;
    bound.state = m.stateKey();
    SetState(m, blendedPass);
    SetFog(p, view, l, m);
    return true;
}

void GlRenderer::DrawOpaque(const CameraView& view, const RenderQueue& queue, const FrameLighting& l, DepthRange range) {
    if (queue.opaque.empty()) return;
    auto& g = gl::api();
    g.DepthMask(GL_TRUE);
    PassBinding bound;
    for (const DrawBatch& b : queue.opaque) {
        Bind(bound, MeshProgram(view, l, *b.material), *b.material, view, l, range, false);
        DrawMeshBatch(b);
    }
    g.BindVertexArray(0);
}

void GlRenderer::DrawBlended(const CameraView& view, const RenderQueue& queue, const FrameLighting& l, DepthRange range) {
    if (queue.blended.empty()) return;
    auto& g = gl::api();
    // Blended work is tested against depth but writes none, so overlapping layers do not cut one
    // another out. The mask is opened again at the end.
    g.DepthMask(GL_FALSE);
    PassBinding bound;
    for (const DrawBatch& b : queue.blended) {
        const Program& p = b.mesh ? MeshProgram(view, l, *b.material) : _dynamic;
        // SetState may have just enabled culling, so it is undone whenever Bind wrote state. When
        // Bind skipped, the setting still stands: a mesh batch in between uses another program,
        // which makes Bind write again.
        if (Bind(bound, p, *b.material, view, l, range, true) && !b.mesh)
            g.Disable(GL_CULL_FACE);  // particles and ribbons show both sides
        if (b.mesh) {
            DrawMeshBatch(b);
        } else {
            g.BindVertexArray(_drawing->dynamicVao);
            g.DrawArrays(GL_TRIANGLES, GLint(b.firstVertex), GLsizei(b.vertexCount));
            ++_drawCalls;
        }
    }
    g.DepthMask(GL_TRUE);
    g.BindVertexArray(0);
}

// Solid work goes before blended, so that blended layers mix with finished surfaces and are hidden
// by nearer ones.
void GlRenderer::DrawCamera(const CameraView& view, const RenderQueue& queue, const FrameLighting& l) {
    Clear(*view.camera);
    BeginPasses();
    StreamQueue(queue, _front);
    DrawOpaque(view, queue, l, DepthRange{});
    DrawBlended(view, queue, l, DepthRange{});
}

// Draws two cameras together, the front one's solid work first, so the back camera's pixels under
// it fail the depth test instead of being drawn over. Front depths are squeezed into 0 to 0.5 and
// back depths into 0.5 to 1: a back surface at 0.2 lands at 0.6 and still loses to a front one at
// 0.9, which lands at 0.45. Blended work then follows, back camera before front. Only the back
// camera's clear is run, and both share one lighting.
void GlRenderer::DrawCameraOver(const CameraView& back, const RenderQueue& backQueue, const CameraView& front, const RenderQueue& frontQueue,
                                const FrameLighting& l) {
    // Front clears only the depth, so back's depths never hold front's work back: in the far half
    // they stay behind everything front draws, as the clear between them would have it.
    const DepthRange near = DepthRange::Window(0.0f, 0.5f), far = DepthRange::Window(0.5f, 1.0f);
    Clear(*back.camera);
    BeginPasses();
    StreamQueue(backQueue, _back);
    StreamQueue(frontQueue, _front);
    DrawOpaque(front, frontQueue, l, near);
    Use(_back);
    DrawOpaque(back, backQueue, l, far);
    DrawBlended(back, backQueue, l, far);
    Use(_front);
    DrawBlended(front, frontQueue, l, near);
}

// Draws the commands in list order with no depth test, so later ones cover earlier ones, and
// uploads new or changed textures on the way. Depth testing is on again at the end; culling and
// blending are left for the next SetState.
void GlRenderer::DrawOverlay(const DrawList2D& list, int width, int height) {
    if (list.commands.empty()) return;
    auto& g = gl::api();
    g.Disable(GL_DEPTH_TEST);
    g.Disable(GL_CULL_FACE);
    g.Enable(GL_BLEND);
    g.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // This order leaves _overlay current, which the texture unit write below and the start value
    // of `current` rely on.
    for (const Program* p : {&_overlayPlain, &_overlay}) {
        g.UseProgram(p->id);
        g.Uniform2f(p->screen, float(std::max(1, width)), float(std::max(1, height)));
    }
    g.Uniform1i(_overlay.texture, 0);
    g.ActiveTexture(GL_TEXTURE0);
    const Program* current = &_overlay;
    // Bound before the index data is streamed, because binding an element buffer changes whichever
    // vertex array is bound.
    g.BindVertexArray(_overlayVao);
    Stream(GL_ARRAY_BUFFER, _overlayVbo, _overlayVCapacity, list.vertices.data(), list.vertices.size() * sizeof(Vertex2D));
    Stream(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo, _overlayICapacity, list.indices.data(), list.indices.size() * sizeof(std::uint32_t));
    for (const DrawCommand2D& cmd : list.commands) {
        if (!cmd.indexCount) continue;
        const bool textured = cmd.texture && cmd.texture->drawable();
        const Program& program = textured ? _overlay : _overlayPlain;
        if (current != &program) {
            g.UseProgram(program.id);
            current = &program;
        }
        if (textured) {
            // The texture's GPU fields are the renderer's to keep.
            auto* t = const_cast<Texture2D*>(cmd.texture);
            auto owner = TextureOwners().find(t->gpuHandle);
            // A new texture is needed when the picture never had one, when its handle was deleted
            // with an earlier renderer, or when GL has since given that name to another picture.
            // Version 0 then tells UploadRows to make all rows.
            if (t->gpuHandle == 0 || owner == TextureOwners().end() || owner->second != t) {
                GLuint id = 0;
                g.GenTextures(1, &id);
                t->gpuHandle = id;
                t->gpuVersion = 0;
                TextureOwners()[id] = t;
            }
            g.BindTexture(GL_TEXTURE_2D, t->gpuHandle);
            // A uvHeight of 512 on a picture 1024 high gives 0.5; zero leaves the scale at 1.
            g.Uniform1f(_overlay.uvScale, t->uvHeight > 0 ? float(t->uvHeight) / float(t->height) : 1.0f);
            if (t->gpuVersion != t->version) {
                // Rows are made on demand only while the full pixels are not held. Otherwise the
                // picture is uploaded whole, and the vector must reach byteCount() first, since
                // the driver reads by size and format, not by the vector's length.
                if (t->makeRows && t->pixels.size() < t->byteCount()) {
                    UploadRows(*t);
                } else {
                    if (t->remakePixels && t->pixels.size() < t->byteCount()) t->pixels = t->remakePixels();
                    // A picture that could not be made again shows as transparent, never as memory past its end.
                    if (t->pixels.size() < t->byteCount()) t->pixels.resize(t->byteCount(), 0);
                    UploadTexture(*t, t->pixels.data());
                    if (t->remakePixels) {
                        // The driver holds its copy; these come back when a renderer uploads anew.
                        t->pixels.clear();
                        t->pixels.shrink_to_fit();
                    }
                }
                // A new texture's default minifying filter expects mipmaps, and none are made
                // here, so it would not sample properly without these settings.
                const GLint filter = t->linearFilter ? GL_LINEAR : GL_NEAREST;
                g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                t->gpuVersion = t->version;
            }
        }
        g.DrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(cmd.firstIndex) * sizeof(std::uint32_t)));
        ++_drawCalls;
    }
    g.BindVertexArray(0);
    g.Enable(GL_DEPTH_TEST);
}

// Draws once with each program and blend state the scene's materials call for, and uploads its
// meshes and overlay pictures, so that work a driver puts off until first use happens at the load.
// The three vertices of each draw share one point, so the triangles have no area and leave no
// pixels. The draws use _front's buffers, which the next StreamQueue replaces.
void GlRenderer::Prepare(const ScenePreparation& scene) {
    auto& g = gl::api();
    if (_point.vertices.empty()) _point.vertices.assign(3, MeshVertex{vec3(0.0f), vec3(0, 1, 0), vec4(1.0f)});
    RenderQueue one;
    one.instances.push_back({mat4{1.0f}, vec4{1.0f}});
    one.dynamicVertices.assign(3, DynamicVertex{vec3(0.0f), vec2(0.0f), vec4(1.0f)});
    StreamQueue(one, _front);
    BeginPasses();
    FrameLighting lighting;
    lighting.fog = true;
    // One view with fog and one without lead MeshProgram to each program a material can be given.
    CameraView fogged, clear;
    clear.useFog = false;
    const auto draw = [&](const Program& p, const Material& m, bool blendedPass, bool dynamic) {
        // Holds the program and the state the draw sets. Blend is -1 outside the blended pass, so
        // opaque draws share an entry whatever their mode, and dynamic draws count as double-sided
        // because culling is off for them.
        const DrawnState state{&p, blendedPass, blendedPass ? int(m.blend) : -1, dynamic || m.doubleSided};
        // The set outlives this call, so a later scene draws only the combinations not yet met.
        if (!_prepared.insert(state).second) return;
        SetCommon(p, fogged, lighting, DepthRange{});
        SetState(m, blendedPass);
        g.DepthMask(blendedPass ? GL_FALSE : GL_TRUE);
        if (dynamic) {
            g.Disable(GL_CULL_FACE);
            g.BindVertexArray(_front.dynamicVao);
            g.DrawArrays(GL_TRIANGLES, 0, 3);
        } else {
            g.BindVertexArray(Upload(_point).vao);
            g.BindBuffer(GL_ARRAY_BUFFER, _front.instanceVbo);
            InstancePointers(0);
            g.DrawArraysInstanced(GL_TRIANGLES, 0, 3, 1);
        }
    };
    for (const Material* m : scene.meshMaterials) {
        // An alpha-blended material draws with the opaque work where it is solid (see Material).
        const bool opaque = !m->isBlended() || m->blend == BlendMode::Alpha;
        for (const CameraView* view : {&fogged, &clear}) {
            const Program& p = MeshProgram(*view, lighting, *m);
            if (opaque) draw(p, *m, false, false);
            if (m->isBlended()) draw(p, *m, true, false);
        }
    }
    for (const Material* m : scene.dynamicMaterials) draw(_dynamic, *m, true, true);
    g.DepthMask(GL_TRUE);
    g.BindVertexArray(0);
    for (const Mesh* m : scene.meshes) Upload(*m);
    if (scene.overlay && !scene.overlay->commands.empty()) {
        // With the vertices of this copy all at the origin, DrawOverlay uploads the textures and
        // changes no pixel.
        DrawList2D collapsed = *scene.overlay;
        for (Vertex2D& v : collapsed.vertices) v.position = vec2(0.0f);
        DrawOverlay(collapsed, _width, _height);
    }
    // Done with here, at the load. Left pending, these draws join the first frame's work, and its
    // first change to a picture drawn in them (new glyphs in the atlas) waits for the driver to
    // raster everything drawn until then: a stall of that frame's whole scene.
    g.Finish();
}

// Advances the frame number that Upload stamps on meshes, keeps the draw count, and on each 120th
// frame drops meshes idle too long. A mesh last used in frame 10 stays at frame 600, being 590
// frames idle, and goes at 720. If it is drawn again, Upload makes it anew.
void GlRenderer::EndFrame() {
    ++_frame;
    _lastDrawCalls = _drawCalls;
    if (_frame % 120 != 0) return;
    auto& g = gl::api();
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (_frame - it->second.lastUsed > kMeshIdleFrames) {
            g.DeleteBuffers(1, &it->second.vbo);
            g.DeleteVertexArrays(1, &it->second.vao);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
