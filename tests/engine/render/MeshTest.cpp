/*
 * Builds meshes from small JSON documents and checks the geometry that comes out: winding,
 * normals, sizes, colours, omitted faces, chunks and error messages. Most checks walk the vertex
 * list as plain triangles, three consecutive vertices each, with no index buffer. Expected values
 * are worked out from the numbers in the document, or taken from a second mesh built in another
 * way. The last tests cover what happens to the vertex list after building: its split into chunks,
 * and its release and restoration.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/ContentJson.h"

using namespace engine;
using namespace rendertest;

namespace {

// Triangle t owns vertices 3t to 3t + 2. The normal of its first corner stands for the whole face,
// which is exact only where the shape is flat shaded.
vec3 FaceNormal(const Mesh& m, std::size_t t) { return m.vertices[t * 3].normal; }
vec3 FaceCentre(const Mesh& m, std::size_t t) {
    return (m.vertices[t * 3].position + m.vertices[t * 3 + 1].position + m.vertices[t * 3 + 2].position) / 3.0f;
}

struct PrimitiveCase {
    const char* name;
    json doc;
    vec3 size;         // expected bounds size
    bool closedConvex;  // every face looks away from the centre
};

}  // namespace

TEST(Mesh, PrimitivesAreWoundOutwardsAndSizedAsAsked) {
    // Round outlines consist of straight segments, so a width can fall short of the true diameter.
    // With 64 segments the shortfall is at most 1 - cos(pi / 64), about 0.12 percent, well inside
    // the 0.02 allowed below. Flat shapes are expected to have zero height, whatever y size the
    // document gives.
    const PrimitiveCase cases[] = {
        {"box", {{"primitive", "box"}, {"size", {2, 1, 3}}}, {2, 1, 3}, true},
        {"sphere", {{"primitive", "sphere"}, {"radius", 1.5}, {"segments", 12}, {"rings", 8}}, {3, 3, 3}, true},
        {"cylinder", {{"primitive", "cylinder"}, {"radius", 0.5}, {"height", 2}, {"segments", 64}}, {1, 2, 1}, true},
        {"cone", {{"primitive", "cone"}, {"radius", 1}, {"height", 2}, {"segments", 64}}, {2, 2, 2}, true},
        {"capsule", {{"primitive", "capsule"}, {"radius", 0.5}, {"height", 3}, {"segments", 64}, {"rings", 8}}, {1, 3, 1}, true},
        {"wedge", {{"primitive", "wedge"}, {"size", {4, 1, 6}}}, {4, 1, 6}, true},
        {"plane", {{"primitive", "plane"}, {"size", {10, 1, 20}}, {"segments", 4}, {"rings", 8}}, {10, 0, 20}, false},
        {"disc", {{"primitive", "disc"}, {"radius", 1.5}, {"segments", 64}}, {3, 0, 3}, false},
        {"ring", {{"primitive", "disc"}, {"radius", 1.5}, {"innerRadius", 1}, {"segments", 64}}, {3, 0, 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Mesh::FromJson(c.doc, "test/mesh.json");
        ASSERT_GT(m->triangleCount(), 0u);
        // A leftover vertex would mean an incomplete triangle, and the indexing by threes below
        // would no longer line up.
        ASSERT_EQ(m->vertices.size() % 3, 0u);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(m->bounds.size()[a], c.size[a], 0.02f);
        vec3 centre(0.0f);  // inside every convex shape, also the wedge whose slope crosses its box centre
        // The average of points on a convex shape lies within it, even though corners shared by
        // several triangles count more than once.
        for (const auto& v : m->vertices) centre += v.position / float(m->vertices.size());
        for (std::size_t t = 0; t < m->triangleCount(); ++t) {
            const vec3 n = FaceNormal(*m, t);
            ASSERT_NEAR(math::Length(n), 1.0f, 1e-3f);
            // The stored normal agrees with the winding the GPU culls by.
            const vec3 wound = math::Cross(m->vertices[t * 3 + 1].position - m->vertices[t * 3].position,
                                          m->vertices[t * 3 + 2].position - m->vertices[t * 3].position);
            // Strictly greater than zero, so a triangle without area fails as well: its cross
            // product is zero.
            ASSERT_GT(math::Dot(wound, n), 0.0f);
            if (c.closedConvex) {
                // Seen from a point inside a convex shape, each face lies in the direction its
                // outward normal points, so the product is positive. A face turned inside out
                // gives a negative one.
                ASSERT_GT(math::Dot(n, FaceCentre(*m, t) - centre), 0.0f) << "face " << t;
            } else {
                // Flat sheets have no inside to compare with; they must face up, within about 8
                // degrees.
                ASSERT_GT(n.y, 0.99f);
            }
        }
    }
}

TEST(Mesh, WedgeRisesTowardsPlusZ) {
    auto m = Mesh::FromJson(json{{"primitive", "wedge"}, {"size", {2, 1, 4}}}, "test/wedge.json");
    for (const auto& v : m->vertices) {
        // A height of 1 centred on the origin puts the top at 0.5, and a depth of 4 puts the far
        // edge at z = 2. The limit of 0.49 picks out the top corners.
        if (v.position.y > 0.49f) {
            EXPECT_NEAR(v.position.z, 2.0f, 1e-4f);  // only the +z edge is high
        }
    }
}

TEST(Mesh, TerrainStaysWithinItsAmplitudeAndFacesUp) {
    auto m = Mesh::FromJson(json{{"primitive", "terrain"}, {"size", {20, 1, 60}}, {"segments", 10}, {"rings", 30}, {"amplitude", 0.8}, {"seed", 3}},
                            "test/terrain.json");
    EXPECT_GT(m->bounds.size().y, 0.05f);  // not flat
    EXPECT_LE(m->bounds.max.y, 0.8f + 1e-4f);
    EXPECT_GE(m->bounds.min.y, -0.8f - 1e-4f);
    // No face may be vertical or overhang, however rough the terrain is.
    for (std::size_t t = 0; t < m->triangleCount(); ++t) ASSERT_GT(FaceNormal(*m, t).y, 0.0f);
    // Strips laid end to end meet without a step: the far edge repeats the near edge.
    std::map<int, float> nearEdge, farEdge;
    for (const auto& v : m->vertices) {
        // The strip is 60 long, so its ends lie at z = -30 and 30. Heights are keyed by x in whole
        // hundredths, because rounded integers match between the two edges where raw floats might
        // differ slightly; x = -10 becomes -1000. Corners shared by neighbouring triangles fall on
        // the same key.
        if (v.position.z < -29.99f) nearEdge[int(std::lround(v.position.x * 100))] = v.position.y;
        if (v.position.z > 29.99f) farEdge[int(std::lround(v.position.x * 100))] = v.position.y;
    }
    // Ten segments across give eleven columns of vertices.
    ASSERT_EQ(nearEdge.size(), 11u);
    for (const auto& [x, y] : nearEdge) EXPECT_NEAR(farEdge[x], y, 1e-4f) << "x " << x / 100.0f;
}

// Faces left out are exactly the ones named: the rest keep their places, so the bounds (and what
// sees the mesh) stay as they were.
TEST(Mesh, OmittedFacesAreLeftOutAndTheRestKept) {
    // A box has two triangles a face, twelve in all, so leaving out one face keeps 10 and leaving
    // out three keeps 6. A cylinder of 8 segments without caps keeps two triangles a side, 16 in
    // all, and a cone without its base keeps one a side, 8.
    struct Case {
        json doc;
        std::size_t triangles;
        vec3 gone;  // the outward way no face looks any more
    } cases[] = {
        {{{"primitive", "box"}, {"size", {2, 1, 3}}, {"omitFaces", {"-y"}}}, 10, {0, -1, 0}},
        {{{"primitive", "box"}, {"size", {2, 1, 3}}, {"omitFaces", {"-y", "+y", "-z"}}}, 6, {0, 0, -1}},
        {{{"primitive", "cylinder"}, {"height", 2}, {"segments", 8}, {"omitFaces", {"-y", "+y"}}}, 16, {0, 1, 0}},
        {{{"primitive", "cone"}, {"height", 2}, {"segments", 8}, {"omitFaces", {"-y"}}}, 8, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc.dump());
        json whole = c.doc;
        // The same document without the omission serves as the reference for the bounds.
        whole.erase("omitFaces");
        auto m = Mesh::FromJson(c.doc, "test/open.json");
        auto full = Mesh::FromJson(whole, "test/whole.json");
        EXPECT_EQ(m->triangleCount(), c.triangles);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(m->bounds.min[a], full->bounds.min[a]);
            EXPECT_FLOAT_EQ(m->bounds.max[a], full->bounds.max[a]);
        }
        // A face counts as looking the given way only when its normal is within about 8 degrees of
        // it, so sides that merely lean in that direction are allowed.
        for (std::size_t t = 0; t < m->triangleCount(); ++t) EXPECT_LT(math::Dot(FaceNormal(*m, t), c.gone), 0.99f) << "face " << t;
    }
}

// A disc has no height for a gradient: its colours run from the centre to the rim, so one fan fades
// out towards its edge.
TEST(Mesh, DiscGradientRunsFromCentreToRim) {
    auto m = Mesh::FromJson(json{{"primitive", "disc"}, {"radius", 2}, {"segments", 16}, {"gradient", {"#FFFFFFFF", "#FFFFFF00"}}},
                            "test/fade.json");
    // One triangle a segment shows that the disc is a plain fan from the centre, without inner
    // rings.
    ASSERT_EQ(m->triangleCount(), 16u);
    // The last two hex digits are alpha: FF at the centre, 00 at the rim. With radius 2, the
    // expected alpha is 1 at distance 0 and 0 at distance 2.
    for (const MeshVertex& v : m->vertices) EXPECT_NEAR(v.color.w, 1.0f - math::Length(v.position) / 2.0f, 1e-4f);
}

// Rings laid inside one another cover each point once: a soft shadow made of them blends once a pixel.
TEST(Mesh, DiscRingsCoverTheirOwnBandAndNothingElse) {
    // Adds up the triangle areas and checks on the way that each face centre lies within the band.
    // The two checks complement each other: a gap makes the sum too small, an overlap makes it too
    // large, and a triangle in the wrong place breaks the limits.
    auto area = [](const Mesh& m, float within, float beyond) {
        float a = 0.0f;
        for (std::size_t t = 0; t < m.triangleCount(); ++t) {
            const vec3 c = FaceCentre(m, t);
            const float r = math::Length(vec3(c.x, 0.0f, c.z));
            EXPECT_GE(r, beyond);
            EXPECT_LE(r, within);
            a += 0.5f * math::Length(math::Cross(m.vertices[t * 3 + 1].position - m.vertices[t * 3].position,
                                                 m.vertices[t * 3 + 2].position - m.vertices[t * 3].position));
        }
        return a;
    };
    const float pi = 3.14159265f;
    auto disc = Mesh::FromJson(json{{"primitive", "disc"}, {"radius", 0.25}, {"segments", 128}}, "test/disc.json");
    auto ring = Mesh::FromJson(json{{"primitive", "disc"}, {"radius", 0.5}, {"innerRadius", 0.25}, {"segments", 128}}, "test/ring.json");
    // The expected areas are pi * 0.25², about 0.196, and for the ring pi * (0.5² - 0.25²), about
    // 0.589. A shape of 128 segments covers about 0.04 percent less than a true circle, which both
    // tolerances absorb.
    EXPECT_NEAR(area(*disc, 0.25f, 0.0f), pi * 0.0625f, 0.001f);
    EXPECT_NEAR(area(*ring, 0.5f, 0.25f), pi * (0.25f - 0.0625f), 0.002f);
}

TEST(Mesh, PartsArePlacedColouredAndInvertedOnRequest) {
    auto m = Mesh::FromJson(json{{"parts",
                              {{{"primitive", "box"}, {"position", {0, 5, 0}}, {"color", "#FF0000"}},
                               {{"primitive", "sphere"}, {"radius", 2}, {"inverted", true}, {"gradient", {"#000000", "#FFFFFF"}}}}}},
                            "test/parts.json");
    // The box is centred at y = 5 and has no size of its own in the document; a top at 5.5 shows a
    // default height of 1.
    EXPECT_NEAR(m->bounds.max.y, 5.5f, 1e-4f);
    // Guards against a pass with no box at all, in which case the colour check would simply never
    // run.
    bool sawRed = false;
    for (std::size_t t = 0; t < m->triangleCount(); ++t) {
        const MeshVertex& v = m->vertices[t * 3];
        // The sphere reaches up to y = 2 and the box starts at 4.5, so a height of 4 tells the two
        // parts apart.
        if (v.position.y > 4.0f) {
            sawRed = true;
            EXPECT_EQ(v.color, vec4(1, 0, 0, 1));
        } else {
            // The sphere is centred on the origin, so the face centre doubles as the outward
            // direction, and an inverted face points against it.
            EXPECT_LT(math::Dot(v.normal, FaceCentre(*m, t)), 0.0f);  // dome faces inwards
            // Height -2 to 2 maps to 0 to 1: the middle of the sphere, y = 0, should be 0.5 grey.
            EXPECT_NEAR(v.color.x, (v.position.y + 2.0f) / 4.0f, 0.02f);  // bottom black to top white
        }
    }
    EXPECT_TRUE(sawRed);
}

TEST(Mesh, BadContentNamesFileAndField) {
    // Each document breaks one rule, and the error must contain the given word. Misspelled keys
    // count as errors too, as "colour" shows, and omitFaces accepts only sides that the primitive
    // has. Leaving out all six sides of a box is refused because nothing would remain to draw.
    struct Bad {
        json doc;
        const char* mentions;
    } cases[] = {
        {{{"primitive", "teapot"}}, "primitive"},
        {{{"primitive", "sphere"}, {"radius", 0}}, "radius"},
        {{{"primitive", "box"}, {"size", {1, 2}}}, "size"},
        {{{"primitive", "box"}, {"colour", "#FFFFFF"}}, "colour"},
        {{{"parts", {{{"primitive", "cone"}, {"segments", -3}}}}}, "segments"},
        {{{"parts", 4}}, "parts"},
        {json::array(), "mesh"},
        {{{"primitive", "box"}, {"gradient", {"#FFFFFF"}}}, "gradient"},
        {{{"primitive", "disc"}, {"radius", 1}, {"innerRadius", 1}}, "innerRadius"},
        {{{"primitive", "disc"}, {"innerRadius", -0.1}}, "innerRadius"},
        {{{"primitive", "box"}, {"omitFaces", {"bottom"}}}, "omitFaces"},
        {{{"primitive", "cylinder"}, {"omitFaces", {"-x"}}}, "omitFaces"},
        {{{"primitive", "sphere"}, {"omitFaces", {"-y"}}}, "omitFaces"},
        {{{"primitive", "box"}, {"omitFaces", {"-x", "+x", "-y", "+y", "-z", "+z"}}}, "visible shape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc.dump());
        try {
            Mesh::FromJson(c.doc, "assets/meshes/Broken.json");
            // Reached only when no exception was thrown. The failure is recorded and the loop goes
            // on to the next document.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            // The message must name the file passed to FromJson as well as the field, so that a
            // content author can find the mistake.
            EXPECT_NE(std::string(e.what()).find("assets/meshes/Broken.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

// A large mesh is kept in chunks that a camera can leave out one by one; splitting only reorders
// whole triangles, and a small mesh stays in one piece.
TEST(Mesh, LargeMeshesAreSplitIntoChunksHoldingEveryTriangleOnce) {
    // Size and counts give terrain cells of 2 by 2 units: 34 / 17 and 40 / 20. The chunk size
    // limits below rely on this.
    const json ground = {{"primitive", "terrain"}, {"size", {34, 1, 40}}, {"segments", 17}, {"rings", 20}, {"amplitude", 0.35}, {"bank", 2.2}};
    auto chunked = Mesh::FromJson(ground, "test/ground.json");
    // The reference is the same terrain added directly as a part. Its fields must be kept equal to
    // those in the document above, or the comparison means nothing.
    Mesh whole;
    MeshPart part;
    part.primitive = "terrain";
    part.size = {34, 1, 40};
    part.segments = 17;
    part.rings = 20;
    part.amplitude = 0.35f;
    part.bank = 2.2f;
    whole.AddPart(part);
    ASSERT_EQ(whole.vertices.size(), chunked->vertices.size());
    ASSERT_GE(chunked->chunks.size(), 16u);
    // Chunks follow one another through the whole list, each bounding its own triangles within
    // about one cell.
    std::uint32_t next = 0;
    for (const MeshChunk& c : chunked->chunks) {
        // Each chunk has to start where the previous one ended, which rules out gaps and overlaps;
        // the total checked after the loop rules out vertices left over at the end.
        EXPECT_EQ(c.firstVertex, next);
        EXPECT_GT(c.vertexCount, 0u);
        // A chunk boundary inside a triangle would draw broken faces.
        EXPECT_EQ(c.vertexCount % 3, 0u);
        next += c.vertexCount;
        for (std::uint32_t v = c.firstVertex; v < c.firstVertex + c.vertexCount; ++v) {
            const vec3 p = chunked->vertices[v].position;
            EXPECT_TRUE(p.x >= c.bounds.min.x && p.y >= c.bounds.min.y && p.z >= c.bounds.min.z && p.x <= c.bounds.max.x &&
                        p.y <= c.bounds.max.y && p.z <= c.bounds.max.z);
        }
        // Triangles are kept whole, so a chunk may extend past its cell by up to one terrain cell,
        // here 2 units.
        EXPECT_LE(c.bounds.size().x, Mesh::kChunkCell + 2.0f);
        EXPECT_LE(c.bounds.size().z, Mesh::kChunkCell + 2.0f);
    }
    EXPECT_EQ(next, chunked->vertices.size());
    EXPECT_EQ(chunked->bounds.min, whole.bounds.min);
    EXPECT_EQ(chunked->bounds.max, whole.bounds.max);
    // The same triangles, corners in the same order (so the same winding and faces).
    const auto triangles = [](const Mesh& m) {
        // A multiset ignores the order of the triangles but still counts duplicates, so a triangle
        // lost or stored twice is noticed. Within a key the corners stay in order, so a changed
        // winding gives a different key.
        std::multiset<std::vector<float>> set;
        for (std::size_t t = 0; t < m.triangleCount(); ++t) {
            std::vector<float> k;
            for (int c = 0; c < 3; ++c) {
                const MeshVertex& v = m.vertices[t * 3 + c];
                k.insert(k.end(), {v.position.x, v.position.y, v.position.z, v.normal.y, v.color.x});
            }
            set.insert(k);
        }
        return set;
    };
    // Exact float comparison is right here, because splitting may move vertices but not recompute
    // them.
    EXPECT_EQ(triangles(*chunked), triangles(whole));

    for (const json& small : {json{{"primitive", "box"}, {"size", {50, 1, 50}}},  // big but few triangles
                              json{{"primitive", "sphere"}, {"segments", 40}, {"rings", 20}, {"radius", 2}}}) {  // many within one cell
        SCOPED_TRACE(small.dump());
        EXPECT_TRUE(Mesh::FromJson(small, "test/small.json")->chunks.empty());
    }
}

TEST(Mesh, AMeshBuiltFromPartsLetsItsVerticesGoAndMakesTheSameOnesAgain) {
    // Large enough to be chunked (its vertices reordered), and partly see-through.
    const json doc = {{"parts",
                       {{{"primitive", "terrain"}, {"size", {34, 1, 40}}, {"segments", 17}, {"rings", 20}, {"amplitude", 0.35}},
                        {{"primitive", "box"}, {"position", {0, 3, 0}}, {"color", "#FFFFFF80"}}}}};
    auto mesh = Mesh::FromJson(doc, "test/ground.json");
    ASSERT_FALSE(mesh->chunks.empty());
    // A real copy, since the mesh empties its own list below.
    const std::vector<MeshVertex> built = mesh->vertices;
    const std::uint64_t version = mesh->version;
    ASSERT_TRUE(mesh->canRemakeVertices());

    mesh->ReleaseVertices();
    EXPECT_TRUE(mesh->vertices.empty());
    // Both counts must still be answered from what the mesh remembers, as the list itself is empty
    // now.
    EXPECT_EQ(mesh->vertexCount(), built.size());
    EXPECT_EQ(mesh->triangleCount(), built.size() / 3);
    // The box has alpha 80 in hex, 128 of 255, so the colours are not all opaque.
    EXPECT_FALSE(mesh->opaqueColours()) << "what the vertices said is remembered while they are gone";

    mesh->RestoreVertices();
    ASSERT_EQ(mesh->vertices.size(), built.size());
    // Compares byte for byte and in order, so the restored list must also repeat the reordering
    // into chunks; otherwise the chunk ranges would point at the wrong triangles.
    EXPECT_EQ(std::memcmp(mesh->vertices.data(), built.data(), built.size() * sizeof(MeshVertex)), 0);
    EXPECT_EQ(mesh->version, version) << "the same vertices: nothing needs uploading for them";

    // Once changed, the mesh no longer is what its parts make: it keeps its vertices.
    MeshPart more;
    more.primitive = "box";
    mesh->AddPart(more);
    const std::size_t changed = mesh->vertices.size();
    EXPECT_FALSE(mesh->canRemakeVertices());
    // Releasing is expected to do nothing now, since the vertices could not be made again from the
    // parts.
    mesh->ReleaseVertices();
    EXPECT_EQ(mesh->vertices.size(), changed);
}
