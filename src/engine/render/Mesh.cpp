/*
 * Builds meshes from lists of primitive parts, as plain triangle lists with one normal per
 * triangle and a colour per vertex. FromJson reads the parts and FromParts checks them; AddPart
 * then shapes each in local space through Builder, transforms it and appends it. SplitIntoChunks
 * comes last, since AddPart drops earlier chunks. The version counter ties the cached opacity, the
 * rebuild recipe and the enclosure to one state of the vertices, so code that changes vertices
 * must raise it. ReleaseVertices and RestoreVertices leave it alone, because the recipe gives the
 * same vertices back.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <cmath>

#include "engine/core/ContentJson.h"
#include "engine/core/GlmInterop.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

std::uint64_t NextMeshId() {
    // Atomic, so meshes built on different threads still get distinct ids.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Collects triangles in a part's local space, each wound so that its normal faces away from a
// reference point (every round primitive is convex) or up (plane, terrain).
struct Builder {
    // Three entries per triangle, with no shared corners.
    std::vector<vec3> tris;
    // The inner point that faces turn away from. The origin suits shapes centred on it; Wedge
    // moves it.
    vec3 ref{0.0f};
    bool upward = false;

    // Takes the corners in either order and swaps the last two when the normal points the wrong
    // way. With upward set, (0,0,0), (1,0,0), (0,0,1) has a normal of y = −1 and is flipped.
    // Slivers of almost no area are dropped, as their normal has no dependable direction.
    void Tri(vec3 a, vec3 b, vec3 c) {
        const vec3 n = math::Cross(b - a, c - a);
        if (math::Dot(n, n) < 1e-14f) return;
        const bool flip = upward ? n.y < 0.0f : math::Dot(n, (a + b + c) / 3.0f - ref) < 0.0f;
        tris.push_back(a);
        tris.push_back(flip ? c : b);
        tris.push_back(flip ? b : c);
    }
    // The corners must go round the outline, in either direction; a crossed order would give two
    // overlapping triangles instead of a face.
    void Quad(vec3 a, vec3 b, vec3 c, vec3 d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// The faces a part may leave out, by the way they face in the part's own space.
const char* const kFaceNames[] = {"-x", "+x", "-y", "+y", "-z", "+z"};
// Each bit is 1 shifted by the index of its name in kFaceNames, so both lists must keep the same
// order: "+y" is at index 3 and kPlusY is 8.
enum Face : unsigned { kMinusX = 1, kPlusX = 2, kMinusY = 4, kPlusY = 8, kMinusZ = 16, kPlusZ = 32 };

// Repeated names do no harm and unknown ones add no bit. FromParts relies on the latter: a mask of
// 0 for a single name means that it is not a face.
unsigned FaceMask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const std::string& n : names)
        for (unsigned f = 0; f < 6; ++f)
            if (n == kFaceNames[f]) mask |= 1u << f;
    return mask;
}

void Box(Builder& b, vec3 size, unsigned omit) {
    const vec3 h = size * 0.5f;
    vec3 p[8];
    // Bits 0, 1 and 2 of the index choose the positive side of x, y and z: corner 5 is (+x, −y,
    // +z). Each face below takes the four corners that share one bit, with the last two exchanged
    // so that they go round the outline.
    for (int i = 0; i < 8; ++i) p[i] = vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    if (!(omit & kMinusZ)) b.Quad(p[0], p[1], p[3], p[2]);
    if (!(omit & kPlusZ)) b.Quad(p[4], p[5], p[7], p[6]);
    if (!(omit & kMinusY)) b.Quad(p[0], p[1], p[5], p[4]);
    if (!(omit & kPlusY)) b.Quad(p[2], p[3], p[7], p[6]);
    if (!(omit & kMinusX)) b.Quad(p[0], p[2], p[6], p[4]);
    if (!(omit & kPlusX)) b.Quad(p[1], p[3], p[7], p[5]);
}

void Wedge(Builder& b, vec3 size) {
    // Floor at −y; the slope climbs from the −z edge to the top of the +z edge.
    const vec3 h = size * 0.5f;
    const vec3 a0(-h.x, -h.y, -h.z), a1(h.x, -h.y, -h.z), b0(-h.x, -h.y, h.z), b1(h.x, -h.y, h.z);
    const vec3 t0(-h.x, h.y, h.z), t1(h.x, h.y, h.z);
    // The slope's plane passes through the origin, so the default reference could not tell its two
    // sides apart. This point lies inside the solid, below the slope and in front of the back
    // wall.
    b.ref = vec3(0.0f, -h.y * 0.33f, h.z * 0.33f);
    b.Quad(a0, a1, b1, b0);  // floor
    b.Quad(b0, b1, t1, t0);  // back wall at +z
    b.Quad(a0, a1, t1, t0);  // slope
    b.Tri(a0, b0, t0);       // sides
    b.Tri(a1, b1, t1);
}

// The angle runs from +z towards +x: of 8 segments, point 0 is (0, y, radius) and point 2 is
// (radius, y, 0). Point number segments falls on point 0 again, apart from rounding, which closes
// the ring.
vec3 Ring(float radius, float y, int i, int segments) {
    const float a = 2.0f * kPi * float(i) / float(segments);
    return {std::sin(a) * radius, y, std::cos(a) * radius};
}

void Cylinder(Builder& b, float rBottom, float rTop, float height, int segments, unsigned omit) {
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        const vec3 p0 = Ring(rBottom, y0, i, segments), p1 = Ring(rBottom, y0, i + 1, segments);
        const vec3 q0 = Ring(rTop, y1, i, segments), q1 = Ring(rTop, y1, i + 1, segments);
        // With a top radius of 0 both upper points are the tip, so a single triangle makes the
        // side and no top cap is needed.
        if (rTop > 0.0f) b.Quad(p0, p1, q1, q0);
        else b.Tri(p0, p1, q0);
        if (!(omit & kMinusY)) b.Tri(vec3(0, y0, 0), p0, p1);
        if (rTop > 0.0f && !(omit & kPlusY)) b.Tri(vec3(0, y1, 0), q0, q1);
    }
}

// One upward face and nothing else: a decal on the ground (a soft shadow's rings, a pool of light)
// has no sides or underside to be seen, and a software rasteriser would still set them up.
void Disc(Builder& b, float outer, float inner, int segments) {
    // The disc lies in the plane y = 0 together with the reference point, so the outward test
    // would have nothing to go by; the upward test decides the winding instead.
    b.upward = true;
    for (int i = 0; i < segments; ++i) {
        const vec3 p0 = Ring(outer, 0.0f, i, segments), p1 = Ring(outer, 0.0f, i + 1, segments);
        if (inner <= 0.0f) {
            b.Tri(vec3(0.0f), p0, p1);
            continue;
        }
        b.Quad(p0, p1, Ring(inner, 0.0f, i + 1, segments), Ring(inner, 0.0f, i, segments));
    }
}

// A sphere-like outline revolved about y: latitude rows from pole to pole. A capsule repeats the
// equator row, shifted down and up by half its straight middle.
void Revolve(Builder& b, float radius, float middle, int segments, int rings) {
    const bool capsule = middle > 0.0f;
    const int rows = capsule ? rings + 2 : rings + 1;  // rows of points, poles included
    auto point = [&](int row, int i) {
        int j = row;
        float shift = 0.0f;
        if (capsule) {
            // With 4 rings and a middle of 2 there are 6 rows: rows 2 and 3 both lie on the
            // equator, shifted by −1 and +1, and the band between them is the straight wall. This
            // needs an even number of rings, which AddPart provides by rounding odd ones up.
            shift = row <= rings / 2 ? -middle * 0.5f : middle * 0.5f;
            if (row > rings / 2) j = row - 1;
        }
        const float lat = -kPi * 0.5f + kPi * float(j) / float(rings);
        return Ring(std::cos(lat) * radius, std::sin(lat) * radius + shift, i, segments);
    };
    for (int row = 0; row + 1 < rows; ++row)
        for (int i = 0; i < segments; ++i) {
            const vec3 a = point(row, i), c = point(row, i + 1), d = point(row + 1, i + 1), e = point(row + 1, i);
            // At a pole all the points of a row coincide, so the first and last bands need one
            // triangle per segment instead of two.
            if (row == 0) b.Tri(a, d, e);
            else if (row + 2 == rows) b.Tri(a, c, d);
            else b.Quad(a, c, d, e);
        }
}

// A repeatable value from 0 to 1, both included, for a grid point and seed. Unsigned arithmetic
// makes the overflow well defined, and the 24 bits kept fit a float exactly.
float Hash(int x, int z, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(z) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0xffffff);
}

// Noise that repeats every `period` cells along z, so copies of a strip laid end to end meet cleanly.
float StripNoise(float x, float z, int period, int seed) {
    // Floor, not a plain cast, so that negative coordinates fall in the cell below them and the
    // fractions stay from 0 to 1.
    const int xi = int(std::floor(x)), zi = int(std::floor(z));
    const float fx = x - float(xi), fz = z - float(zi);
    // Smoothed weights have zero slope at the cell borders, so neighbouring cells join without a
    // crease.
    const float sx = fx * fx * (3 - 2 * fx), sz = fz * fz * (3 - 2 * fz);
    // The remainder of a negative number is negative in C++, hence the second step: −1 with period
    // 4 gives −1, then 3.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    const float a = Hash(xi, wrap(zi), seed), b = Hash(xi + 1, wrap(zi), seed);
    const float c = Hash(xi, wrap(zi + 1), seed), d = Hash(xi + 1, wrap(zi + 1), seed);
    const float near = a + (b - a) * sx, far = c + (d - c) * sx;
    return near + (far - near) * sz;
}

// A sheet of nx by nz cells, facing up. It takes segments and rings straight from the part, not
// the limited values that AddPart gives the round shapes, so a sheet may have a single cell.
void Grid(Builder& b, const MeshPart& p, bool noise) {
    b.upward = true;
    const int nx = std::max(1, p.segments), nz = std::max(1, p.rings);
    const float halfX = std::max(0.001f, std::fabs(p.size.x) * 0.5f);
    // The noise must fit a whole number of cells into the length to repeat. A length of 10 at
    // frequency 0.25 would be 2.5 cells; it is rounded to 3, and freqZ becomes 0.3, so the last
    // row wraps round to the values of the first.
    const int period = std::max(1, int(std::lround(std::fabs(p.size.z) * p.frequency)));
    const float freqZ = float(period) / std::max(0.001f, std::fabs(p.size.z));
    auto at = [&](int i, int k) {
        const float x = (float(i) / float(nx) - 0.5f) * p.size.x, z = (float(k) / float(nz) - 0.5f) * p.size.z;
        float y = 0.0f;
        if (noise) {
            const float u = (x + halfX) * p.frequency, w = (z + p.size.z * 0.5f) * freqZ;
            // The finer layer runs at twice the frequency, so its period doubles to repeat over
            // the same length. The weights add up to 1, which keeps n from 0 to 1.
            const float n = StripNoise(u, w, period, p.seed) * 0.7f + StripNoise(u * 2.0f, w * 2.0f, period * 2, p.seed + 7) * 0.3f;
            // Gentle where the riding line runs, livelier towards the sides.
            const float edge = std::min(1.0f, std::fabs(x) / halfX * 1.6f);
            y = (n - 0.5f) * 2.0f * p.amplitude * (0.2f + 0.8f * edge);
            // The bank starts at 45% of the half width and climbs as a square: at 72.5% side is
            // 0.5 and a quarter of the bank is added, at the border all of it.
            const float side = std::max(0.0f, std::fabs(x) / halfX - 0.45f) / 0.55f;
            y += p.bank * side * side;
        }
        return vec3(x, y, z);
    };
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i) {
            // Alternate the diagonal so the facets do not line up into stripes.
            const vec3 a = at(i, k), c = at(i + 1, k), d = at(i + 1, k + 1), e = at(i, k + 1);
            if ((i + k) % 2 == 0) {
                b.Tri(a, c, d);
                b.Tri(a, d, e);
            } else {
                b.Tri(a, c, e);
                b.Tri(c, d, e);
            }
        }
}

// Spreads the stops evenly over 0 to 1. There must be at least two, or size() − 2 would wrap
// round; AddPart checks this before calling.
vec4 Gradient(const std::vector<Color>& stops, float f) {
    const float scaled = std::clamp(f, 0.0f, 1.0f) * float(stops.size() - 1);
    // The limit keeps f = 1 on the last pair: with three stops scaled is 2, i stays 1 and the mix
    // takes the last stop in full.
    const std::size_t i = std::min(stops.size() - 2, std::size_t(scaled));
    return math::Mix(stops[i].ToVec4(), stops[i + 1].ToVec4(), scaled - float(i));
}

// Shown in error messages; keep it in step with the known names in FromParts and the chain of
// cases in AddPart.
const char* kPrimitives = "one of box, sphere, cylinder, cone, capsule, disc, wedge, plane, terrain";

}  // namespace

void MeshPart::Describe(Schema<MeshPart>& s) {
    s.Field("primitive", &MeshPart::primitive);
    s.Field("size", &MeshPart::size);
    s.Field("radius", &MeshPart::radius);
    s.Field("radiusTop", &MeshPart::radiusTop);
    s.Field("innerRadius", &MeshPart::innerRadius);
    s.Field("height", &MeshPart::height);
    s.Field("segments", &MeshPart::segments);
    s.Field("rings", &MeshPart::rings);
    s.Field("amplitude", &MeshPart::amplitude);
    s.Field("frequency", &MeshPart::frequency);
    s.Field("bank", &MeshPart::bank);
    s.Field("seed", &MeshPart::seed);
    s.Field("variation", &MeshPart::variation);
    s.Field("inverted", &MeshPart::inverted);
    s.Field("position", &MeshPart::position);
    s.Field("rotation", &MeshPart::rotation);
    s.Field("scale", &MeshPart::scale);
    s.Field("color", &MeshPart::color);
    s.Field("gradient", &MeshPart::gradient);
    s.Field("omitFaces", &MeshPart::omitFaces);
}

Mesh::Mesh() : id(NextMeshId()) {}

// Scans the vertices once per version and remembers the answer. An empty list counts as opaque,
// which is why ReleaseVertices asks before it empties the list.
bool Mesh::opaqueColours() const {
    if (_opaqueVersion != version) {
        _opaqueVersion = version;
        _opaqueColours = std::all_of(vertices.begin(), vertices.end(), [](const MeshVertex& v) { return v.color.w >= Material::kOpaqueAlpha; });
    }
    return _opaqueColours;
}

void Mesh::RecalculateBounds() {
    bounds = {};
    for (const auto& v : vertices) bounds.Encapsulate(v.position);
    // Chunks are ranges of the vertex list with bounds of their own, so they do not outlast a
    // change to it.
    chunks.clear();
    ++version;
}

// Reorders the triangles by cell of a grid over x and z, so that each chunk is one unbroken range
// of vertices. Small meshes, and those that fit one cell, keep their order and get no chunks.
void Mesh::SplitIntoChunks() {
    chunks.clear();
    const std::size_t triangles = triangleCount();
    if (triangles < kChunkTriangles || !bounds.valid()) return;
    const vec3 extent = bounds.max - bounds.min;
    const auto cellsAlong = [](float length) {
        return std::clamp(static_cast<int>(std::ceil(length / kChunkCell)), 1, kMaxChunkCells);
    };
    const int cols = cellsAlong(extent.x), rows = cellsAlong(extent.z);
    if (cols * rows < 2) return;
    const auto cellOf = [&](std::size_t t) {
        // The centre decides, so a triangle goes whole into one cell even where it crosses a
        // border. Chunk bounds are therefore measured from the vertices below and may overlap.
        const vec3 c = (vertices[t * 3].position + vertices[t * 3 + 1].position + vertices[t * 3 + 2].position) / 3.0f;
        // A centre on the far border would give an index of cols, one too many; the clamp puts it
        // in the last cell.
        const int x = std::clamp(static_cast<int>((c.x - bounds.min.x) / extent.x * float(cols)), 0, cols - 1);
        const int z = std::clamp(static_cast<int>((c.z - bounds.min.z) / extent.z * float(rows)), 0, rows - 1);
        return z * cols + x;
    };
    // A counting sort by cell keeps the triangles of one cell in their original order.
    std::vector<std::uint32_t> start(std::size_t(cols * rows) + 1, 0);
    // Counts are stored one place up, so the running sum below turns them into first positions.
    // Counts of 3, 0 and 2 become 0, 3, 3, 5, and cell c holds the triangles from start[c] up to,
    // but not including, start[c + 1].
    for (std::size_t t = 0; t < triangles; ++t) ++start[std::size_t(cellOf(t)) + 1];
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<MeshVertex> sorted(vertices.size());
    // A write position for each cell, kept apart because start is still needed to cut the chunks.
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint32_t at = next[std::size_t(cellOf(t))]++;
        for (int k = 0; k < 3; ++k) sorted[at * 3 + k] = vertices[t * 3 + k];
    }
    vertices = std::move(sorted);
    for (std::size_t c = 0; c + 1 < start.size(); ++c) {
        if (start[c] == start[c + 1]) continue;
        MeshChunk chunk{start[c] * 3, (start[c + 1] - start[c]) * 3, {}};
        for (std::uint32_t v = chunk.firstVertex; v < chunk.firstVertex + chunk.vertexCount; ++v) chunk.bounds.Encapsulate(vertices[v].position);
        chunks.push_back(chunk);
    }
    // A single chunk would only repeat the bounds of the whole mesh.
    if (chunks.size() < 2) chunks.clear();
    // The order of the vertices has changed, so anything remembered for the old version no longer
    // fits.
    ++version;
}

// Appends one part, leaving earlier vertices as they are. An unknown primitive adds nothing and
// keeps the version; FromParts reports such names before it gets here.
void Mesh::AddPart(const MeshPart& p) {
    Builder b;
    const int seg = std::clamp(p.segments, 3, 128);
    const int rings = std::clamp(p.rings, 2, 64);
    const std::string& k = p.primitive;
    const unsigned omit = FaceMask(p.omitFaces);
    if (k == "box") Box(b, p.size, omit);
    else if (k == "wedge") Wedge(b, p.size);
    else if (k == "sphere") Revolve(b, p.radius, 0.0f, seg, rings);
    else if (k == "capsule") Revolve(b, p.radius, std::max(0.0f, p.height - 2.0f * p.radius), seg, rings % 2 ? rings + 1 : rings);
    else if (k == "cylinder") Cylinder(b, p.radius, p.radiusTop < 0.0f ? p.radius : p.radiusTop, p.height, seg, omit);
    else if (k == "cone") Cylinder(b, p.radius, 0.0f, p.height, seg, omit);
    else if (k == "disc") Disc(b, p.radius, p.innerRadius, seg);
    else if (k == "plane") Grid(b, p, false);
    else if (k == "terrain") Grid(b, p, true);
    else return;

    Bounds local;
    for (const vec3& v : b.tris) local.Encapsulate(v);
    const mat4 m = math::TranslateRotateScale(p.position, math::EulerDegrees(p.rotation), p.scale);
    // A negative determinant means that the scale mirrors the part, which turns the winding of
    // each triangle round.
    const bool mirrored = glm::determinant(glm::mat3(ToGlm(m))) < 0.0f;
    // The lower limit avoids a division by zero for a part without height, such as a plane.
    const float span = std::max(1e-6f, local.max.y - local.min.y);
    // A flat disc has no height to spread colours over: they run from its centre out to its rim
    // (a soft shadow fading outwards in one fan).
    const bool radial = k == "disc";
    // Geometric growth: a reserve of the exact size per part would copy every earlier part again.
    const std::size_t needed = vertices.size() + b.tris.size();
    if (vertices.capacity() < needed) vertices.reserve(std::max(needed, vertices.capacity() * 2));
    for (std::size_t t = 0; t + 2 < b.tris.size(); t += 3) {
        vec3 a = b.tris[t], c = b.tris[t + 1], d = b.tris[t + 2];
        // Swaps when exactly one of the two holds. A scale of (−1, 1, 1) mirrors the part and the
        // swap turns its faces outwards again; if the part is also inverted, the mirroring has
        // already turned them inwards.
        if (p.inverted != mirrored) std::swap(c, d);
        const vec3 wa = vec3(m * vec4(a, 1)), wc = vec3(m * vec4(c, 1)), wd = vec3(m * vec4(d, 1));
        // Taken from the transformed corners, so it stays right under uneven scale. All three
        // vertices share it, which gives flat facets.
        const vec3 n = math::Normalize(math::Cross(wc - wa, wd - wa));
        // One factor for the whole triangle: a variation of 0.1 gives 0.9 to 1.1. It depends only
        // on the triangle's place in the part and the seed, so a rebuild gives the same colours.
        const float jitter = p.variation > 0.0f ? 1.0f + (Hash(int(t), p.seed, 91) - 0.5f) * 2.0f * p.variation : 1.0f;
        for (const vec3* lv : {&a, &c, &d}) {
            vec4 col = p.color.ToVec4();
            if (p.gradient.size() >= 2) {
                // Measured in the part's own space, so the colours turn with the part. A gradient
                // replaces the plain colour.
                const float f = radial ? std::clamp(math::Length(vec3(lv->x, 0.0f, lv->z)) / p.radius, 0.0f, 1.0f)
                                       : std::clamp((lv->y - local.min.y) / span, 0.0f, 1.0f);
                col = Gradient(p.gradient, f);
            }
            // The jitter changes brightness only; alpha passes through, or a solid part could
            // become see-through.
            col = vec4(math::Clamp(vec3(col) * jitter, vec3(0.0f), vec3(1.0f)), col.w);
            vertices.push_back({vec3(m * vec4(*lv, 1)), n, col});
        }
    }
    RecalculateBounds();
}

namespace {
// The balls of a closed mesh around `centre`, or false unless every face turns towards the centre
// and every corner lies on the inner side of every face's plane (a convex shell seen from inside).
bool FindEnclosure(const std::vector<MeshVertex>& vertices, vec3 centre, MeshEnclosure& found) {
    // The inner radius is the smallest distance from the centre to a face's plane, the outer one
    // the distance to the farthest corner. Flat facets cut inside the sphere they approximate, so
    // the two differ. Checking each face against each corner costs faces times vertices.
    float inner = std::numeric_limits<float>::max(), outer = 0.0f;
    for (const MeshVertex& v : vertices) outer = std::max(outer, math::Length(v.position - centre));
    // Corners of the same facet band can stray slightly off the plane by rounding; the allowance
    // grows with the size of the mesh.
    const float slack = outer * 1e-4f;
    for (std::size_t t = 0; t + 2 < vertices.size(); t += 3) {
        const vec3 a = vertices[t].position;
        const vec3 n = math::Cross(vertices[t + 1].position - a, vertices[t + 2].position - a);
        const float length = math::Length(n);
        if (!(length > outer * outer * 1e-9f)) continue;  // a sliver at a pole covers nothing
        const vec3 facing = n / length;
        const float distance = math::Dot(facing, centre - a);
        if (!(distance > 0.0f)) return false;
        for (const MeshVertex& v : vertices)
            if (math::Dot(facing, v.position - a) < -slack) return false;
        inner = std::min(inner, distance);
    }
    // Also turns down an empty list, for which the inner radius is still the largest float and the
    // outer one 0.
    if (!(inner > 0.0f && inner < outer)) return false;
    found = {centre, inner, outer};
    return true;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::FromParts(const std::vector<MeshPart>& parts, LoadContext& ctx) {
    auto mesh = std::make_shared<Mesh>();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const MeshPart& p = parts[i];
        std::string index = "[";
        index += std::to_string(i);
        index += ']';
        // Names the part in error messages: the third one is parts, [2].
        ctx.fieldPath = {"parts", index};
        auto fail = [&](const char* field, const std::string& expected, const json& got) {
            ctx.fieldPath.push_back(field);
            ctx.Fail(expected, got);
        };
        static const std::vector<std::string> known = {"box", "sphere", "cylinder", "cone", "capsule", "disc", "wedge", "plane", "terrain"};
        if (std::find(known.begin(), known.end(), p.primitive) == known.end()) fail("primitive", kPrimitives, p.primitive);
        // The negated comparison catches NaN, and the second test infinity. These checks apply to
        // each part, whether or not its primitive uses the field.
        if (!(p.radius > 0.0f) || !std::isfinite(p.radius)) fail("radius", "a radius above 0", p.radius);
        if (!(p.height > 0.0f) || !std::isfinite(p.height)) fail("height", "a height above 0", p.height);
        if (!(p.innerRadius >= 0.0f && p.innerRadius < p.radius)) fail("innerRadius", "from 0 to below the radius", p.innerRadius);
        // Negative sizes pass, since only zero and values that are not finite are turned away.
        for (int a = 0; a < 3; ++a)
            if (!(std::fabs(p.size[a]) > 0.0f) || !std::isfinite(p.size[a])) fail("size", "sizes other than 0", json{p.size.x, p.size.y, p.size.z});
        if (p.segments < 1 || p.segments > 512) fail("segments", "a whole number from 1 to 512", p.segments);
        if (p.rings < 1 || p.rings > 512) fail("rings", "a whole number from 1 to 512", p.rings);
        if (p.gradient.size() == 1) fail("gradient", "two or more colours, bottom to top", json(p.gradient.size()));
        const bool hasFaces = p.primitive == "box", hasCaps = p.primitive == "cylinder" || p.primitive == "cone";
        for (const std::string& face : p.omitFaces) {
            const bool cap = face == "-y" || face == "+y";
            if (!(hasFaces && FaceMask({face})) && !(hasCaps && cap))
                fail("omitFaces", hasFaces ? "faces among -x, +x, -y, +y, -z, +z" : hasCaps ? "caps: -y (bottom), +y (top)" : "no faces: only a box, cylinder or cone leaves faces out", face);
        }
        mesh->AddPart(p);
    }
    // What follows concerns the mesh as a whole, so the last part's path must not appear in its
    // message.
    ctx.fieldPath.clear();
    if (mesh->vertices.empty()) ctx.Fail("at least one part with a visible shape", json::array());
    mesh->SplitIntoChunks();
    // The parts grew the list geometrically; a mesh lives as long as its level, so it keeps no slack.
    mesh->vertices.shrink_to_fit();
    // The same parts build the same vertices, chunk order included; they were checked above, so
    // only the building steps are taken again, into a mesh that hands its vertices over.
    mesh->_remake = [parts] {
        // The parts are captured by value, so the recipe does not depend on the caller's list. The
        // steps and their order must stay the same as above, or the chunk ranges would no longer
        // match the rebuilt vertices.
        Mesh again;
        for (const MeshPart& p : parts) again.AddPart(p);
        again.SplitIntoChunks();
        again.vertices.shrink_to_fit();
        return std::move(again.vertices);
    };
    // Read after SplitIntoChunks, which may raise the version; an earlier reading would not name
    // the finished vertices.
    mesh->_remakeVersion = mesh->version;
    // Only a sphere is known to close: other shapes of inward faces (a hemisphere) leave gaps.
    if (parts.size() == 1 && parts[0].primitive == "sphere" && parts[0].inverted &&
        FindEnclosure(mesh->vertices, parts[0].position, mesh->_enclosure))
        mesh->_enclosureVersion = mesh->version;
    return mesh;
}

// Frees the vertex memory of a mesh that can be rebuilt. Bounds, chunks and version stay, as they
// still describe what RestoreVertices will bring back.
void Mesh::ReleaseVertices() {
    if (!canRemakeVertices() || vertices.empty()) return;
    opaqueColours();  // remembered while the version stays
    _releasedCount = vertices.size();
    vertices.clear();
    vertices.shrink_to_fit();
}

// Rebuilds only when vertices were released and the list is still empty, so other calls leave the
// vertices as they are.
void Mesh::RestoreVertices() {
    if (vertices.empty() && _releasedCount && canRemakeVertices()) vertices = _remake();
    _releasedCount = 0;
}

// Accepts either an object with a list of parts or the fields of one primitive directly, which
// becomes a list of one. Both forms then pass the same checks in FromParts.
std::shared_ptr<Mesh> Mesh::FromJson(JsonView view, const std::string& file) {
    const json& doc = Unwrap(view);
    LoadContext ctx;
    ctx.file = file;
    ctx.object = "mesh";
    std::vector<MeshPart> parts;
    if (!doc.is_object()) ctx.Fail("a mesh: {\"parts\": [...]} or one primitive's fields", doc);
    if (doc.contains("parts")) {
        // A primitive's fields next to the list would otherwise go unread, so they are reported.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "parts") ctx.Fail("only \"parts\" beside a list of parts", it.key());
        ctx.fieldPath = {"parts"};
        Codec<std::vector<MeshPart>>::Read(doc["parts"], parts, ctx);
    } else {
        parts.emplace_back();
        Codec<MeshPart>::Read(doc, parts.back(), ctx);
    }
    return FromParts(parts, ctx);
}

void Mesh::RegisterLoader() {
    Assets::RegisterLoader<Mesh>([](const std::string& path) {
        // The extension is optional: "rock" and "rock.json" lead to the same file.
        const std::string file = path.size() > 5 && path.substr(path.size() - 5) == ".json" ? path : path + ".json";
        return FromJson(ReadContentJson(file), file);
    });
}

}  // namespace engine
