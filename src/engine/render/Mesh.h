#pragma once
// A mesh asset: a flat-shaded triangle list with vertex colours, made from procedural primitives.
//
// Content (content/assets/meshes/NAME.json) is one primitive or a list of parts, each a primitive
// placed, coloured and sized by its own fields:
//   { "parts": [ { "primitive": "cone", "radius": 1.2, "height": 2.4, "segments": 7,
//                  "position": [0, 1.6, 0], "color": "#2F7D4F", "variation": 0.08 }, … ] }
// Primitives: box, sphere, cylinder, cone, capsule, wedge (a ramp rising towards +z), plane, terrain
// (a strip of gentle noise). Every part is centred on its position (plane and terrain lie at y 0).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

template <typename T> struct Schema;

struct MeshVertex {
    vec3 position;
    vec3 normal;
    vec4 color;
};

// One primitive of a mesh, as content describes it.
struct MeshPart {
    std::string primitive = "box";
    vec3 size{1.0f};          // box, wedge; plane and terrain use x and z
    float radius = 0.5f;      // sphere, cylinder, cone, capsule, disc
    float radiusTop = -1.0f;  // cylinder: top radius (−1: same as radius)
    float innerRadius = 0.0f; // disc: the hole in its middle (0: none), making it a ring
    float height = 1.0f;      // cylinder, cone, capsule
    int segments = 8;         // round primitives: around; plane and terrain: along x
    int rings = 6;            // sphere and capsule: from pole to pole; terrain: along z
    float amplitude = 0.0f;   // terrain: height of the noise
    float frequency = 0.1f;   // terrain: noise features per unit (the strip repeats seamlessly along z)
    float bank = 0.0f;        // terrain: extra height towards the sides, a valley the track runs in
    int seed = 1;             // terrain noise and colour variation
    float variation = 0.0f;   // per-face brightness jitter (0 … 1), the hand-painted low-poly look
    bool inverted = false;    // faces point inwards (a sky dome)
    vec3 position{0.0f};
    vec3 rotation{0.0f};      // Euler degrees
    vec3 scale{1.0f};
    Color color = Color::White();
    std::vector<Color> gradient;  // two or more colours spaced bottom to top of the part (a disc: centre to rim), instead of color
    // Faces never seen, left out: a box's sides by the way they face ("-x" … "+z"), a cylinder's or
    // cone's caps ("-y" the bottom, "+y" the top). A software rasteriser sets up every face it is given.
    std::vector<std::string> omitFaces;

    static void Describe(Schema<MeshPart>& s);
};

// A run of a large mesh's triangles lying close together, with its own local bounds: a camera that
// sees only part of the mesh (a ground strip mostly off-screen or behind the view) draws only these.
// A mesh closing round a point with every face turned towards it (a backdrop dome), as a ball
// inside it and a ball holding it: an eye within `inner` of `centre` sees the mesh's front faces
// whichever way it looks, and nothing lying wholly further than `outer` from `centre` shows past them.
struct MeshEnclosure {
    vec3 centre{0.0f};
    float inner = 0.0f, outer = 0.0f;
};

struct MeshChunk {
    std::uint32_t firstVertex = 0, vertexCount = 0;
    Bounds bounds;  // local space
};

class Mesh : public Asset {
public:
    // A mesh this many triangles or more, wider or longer than one cell, is kept in chunks of about
    // kChunkCell units across (at most kMaxChunkCells a side).
    static constexpr std::size_t kChunkTriangles = 256;
    static constexpr float kChunkCell = 8.0f;
    static constexpr int kMaxChunkCells = 8;

    Mesh();
    std::vector<MeshVertex> vertices;  // three per triangle
    Bounds bounds;                     // local space
    std::vector<MeshChunk> chunks;     // row by row along z, then along x; empty: drawn whole
    std::uint64_t id;                  // never reused, keys GPU buffers
    std::uint64_t version = 1;         // grows when vertices change

    // What the mesh draws, also while its vertices are let go (below).
    std::size_t vertexCount() const { return vertices.empty() ? _releasedCount : vertices.size(); }
    std::size_t triangleCount() const { return vertexCount() / 3; }
    // A mesh built from its content's parts can make its vertices again. Once the driver holds its
    // copy, the renderer lets them go (ReleaseVertices) and has them made again only to upload anew
    // (RestoreVertices): a level's meshes would otherwise sit in memory twice.
    bool canRemakeVertices() const { return _remake && version == _remakeVersion; }
    void ReleaseVertices();
    void RestoreVertices();
    // True when no vertex colour is see-through (remembered until the version changes).
    bool opaqueColours() const;
    // Set for a mesh of one inward sphere; null for any other, or once its vertices changed.
    const MeshEnclosure* enclosure() const { return _enclosureVersion == version ? &_enclosure : nullptr; }
    void RecalculateBounds();  // also drops the chunks, which no longer match
    // Reorders the triangles into chunks by where their centres lie (a grid over x and z) when the
    // mesh is large enough to gain from it; the set of triangles and each one's corners are unchanged.
    void SplitIntoChunks();
    void AddPart(const MeshPart& part);

    // Builds a mesh from parts; a bad part fails through ctx, naming the file and field.
    static std::shared_ptr<Mesh> FromParts(const std::vector<MeshPart>& parts, LoadContext& ctx);
    // Parses {"parts": [...]} or a single part; errors name the file and field.
    static std::shared_ptr<Mesh> FromJson(JsonView doc, const std::string& file);
    static void RegisterLoader();

private:
    mutable std::uint64_t _opaqueVersion = 0;
    mutable bool _opaqueColours = true;
    std::function<std::vector<MeshVertex>()> _remake;
    std::uint64_t _remakeVersion = 0;  // vertices changed since the build are not what _remake makes
    std::size_t _releasedCount = 0;
    MeshEnclosure _enclosure;
    std::uint64_t _enclosureVersion = 0;  // the version it was found at; 0: none
};

}  // namespace engine
