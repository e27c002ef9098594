#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/ContentJson.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using namespace rendertest;

TEST(Material, InstancesTintWithoutTouchingTheSharedAsset) {
    FreshWorld();
    auto shared = MaterialOf({{"color", "#FF8000"}, {"lit", false}});
    MeshRenderer* a = MakeBox({0, 0, 5}, "A");
    MeshRenderer* b = MakeBox({0, 0, 5}, "B");
    a->materials = {shared};
    b->materials = {shared};
    a->material()->SetColor({0, 1, 0, 0.5f});
    EXPECT_EQ(shared->color, Color(1, 128.0f / 255.0f, 0, 1));
    EXPECT_EQ(b->material()->color, shared->color);
    EXPECT_EQ(a->material(), a->material());  // made once
    EXPECT_TRUE(a->material()->isBlended());  // a fade below full alpha draws blended
    EXPECT_FALSE(shared->isBlended());
    EXPECT_EQ(a->sharedMaterial()->color, Color(0, 1, 0, 0.5f));  // the renderer now holds its copy
    // Giving a renderer another material drops its copy.
    auto ghost = MaterialOf({{"color", {1, 1, 1, 0.4}}, {"transparent", true}}, "test/ghost.json");
    a->SetSharedMaterial(ghost);
    EXPECT_EQ(a->sharedMaterial(), ghost);
    a->SetColor({1, 0, 0, 1});
    EXPECT_EQ(ghost->color, Color(1, 1, 1, 0.4f));
    // A copied object gets a copy of the tint, not a share of it.
    GameObject* copy = Instantiate(a->gameObject());
    auto* ca = copy->GetComponent<MeshRenderer>();
    ca->SetColor({0, 0, 1, 1});
    EXPECT_EQ(a->color(), Color(1, 0, 0, 1));
}

TEST(Material, BadContentNamesFileAndField) {
    for (const json& doc : {json{{"color", "red"}}, json{{"lit", 1}}, json{{"blend", "Multiply"}}, json{{"emission", 2}}, json{{"grain", -0.5}}, json{{"shiny", true}}}) {
        SCOPED_TRACE(doc.dump());
        try {
            Material::FromJson(doc, "assets/materials/Broken.json");
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("assets/materials/Broken.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(doc.begin().key()), std::string::npos) << e.what();
        }
    }
}

TEST(RenderQueue, OpaqueWorkGoesNearBandsFirstBatchedByMeshAndBlendedSortsBackToFront) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 0, 0});
    auto tree = MeshOf({{"primitive", "cone"}}, "test/tree.json");
    auto rock = MeshOf({{"primitive", "sphere"}}, "test/rock.json");
    auto lit = MaterialOf({{"color", "#FFFFFF"}});
    auto glass = MaterialOf({{"transparent", true}, {"color", {1, 1, 1, 0.5}}}, "test/glass.json");
    std::vector<Renderer*> visible;
    for (int i = 0; i < 300; ++i) {
        MeshRenderer* r = MakeBox({float(i % 10), 0, 10.0f + float(i)});
        r->mesh = i % 2 ? tree : rock;
        r->materials = {lit};
        if (i % 3 == 0) r->SetColor({float(i) / 300.0f, 1, 1, 1});  // tints ride per instance
        visible.push_back(r);
    }
    for (float z : {20.0f, 60.0f, 40.0f}) {
        MeshRenderer* r = MakeBox({0, 0, z}, "Glass");
        r->materials = {glass};
        visible.push_back(r);
    }
    RenderQueue q;
    q.Build(CameraView::Of(*cam, 540, 960), visible);
    // Near bands first; inside a band one batch per mesh (the band holds both meshes), and its
    // instances near first.
    const auto band = [](float depth) { return std::floor(depth / RenderQueue::kOpaqueBand); };
    unsigned total = 0;
    for (std::size_t i = 0; i < q.opaque.size(); ++i) {
        const DrawBatch& b = q.opaque[i];
        total += b.instanceCount;
        for (std::uint32_t k = 1; k < b.instanceCount; ++k) {
            const float before = q.instances[b.firstInstance + k - 1].model[3].z, after = q.instances[b.firstInstance + k].model[3].z;
            EXPECT_LT(before, after);
            EXPECT_EQ(band(before), band(after)) << "one batch stays inside its band";
        }
        if (i == 0) continue;
        const DrawBatch& prev = q.opaque[i - 1];
        EXPECT_LE(band(prev.depth), band(b.depth));
        if (band(prev.depth) == band(b.depth)) {
            EXPECT_NE(prev.mesh, b.mesh);
        }
    }
    EXPECT_EQ(total, 300u);
    EXPECT_LE(q.opaque.size(), 2u * (300u / static_cast<unsigned>(RenderQueue::kOpaqueBand) + 1u));
    ASSERT_EQ(q.blended.size(), 3u);
    EXPECT_GT(q.blended[0].depth, q.blended[1].depth);
    EXPECT_GT(q.blended[1].depth, q.blended[2].depth);
    EXPECT_NEAR(q.instances[q.blended[0].firstInstance].model[3].z, 60.0f, 1e-4f);
    EXPECT_NEAR(q.instances[q.blended[2].firstInstance].model[3].z, 20.0f, 1e-4f);
}

// Lamps in a row: neighbours in the back-to-front order with one mesh and material are one draw
// with their instances in that order; one of another mesh between them keeps them apart.
TEST(RenderQueue, BlendedNeighboursOfOneMeshAndMaterialGoAsOneDrawInTheirOrder) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 0, 0});
    auto lamp = MeshOf({{"primitive", "sphere"}}, "test/lamp.json");
    auto glow = MaterialOf({{"transparent", true}, {"blend", "Additive"}}, "test/lampglow.json");
    auto other = MaterialOf({{"transparent", true}, {"color", {1, 1, 1, 0.5}}}, "test/other.json");
    std::vector<Renderer*> visible;
    for (float z : {30.0f, 50.0f, 40.0f, 10.0f}) {
        MeshRenderer* r = MakeBox({0, 0, z});
        r->mesh = lamp;
        r->materials = {z == 10.0f ? other : glow};
        visible.push_back(r);
    }
    MeshRenderer* between = MakeBox({0, 0, 20.0f});
    between->materials = {glow};
    visible.push_back(between);
    MeshRenderer* last = MakeBox({0, 0, 5.0f});
    last->mesh = lamp;
    last->materials = {glow};
    visible.push_back(last);
    RenderQueue q;
    q.Build(CameraView::Of(*cam, 540, 960), visible);
    ASSERT_EQ(q.blended.size(), 4u);  // 50, 40, 30 as one; the other mesh at 20; 10 (other material); 5
    ASSERT_EQ(q.blended[0].instanceCount, 3u);
    for (std::uint32_t k = 0; k < 3; ++k)
        EXPECT_NEAR(q.instances[q.blended[0].firstInstance + k].model[3].z, 50.0f - 10.0f * float(k), 1e-4f);
    EXPECT_EQ(q.blended[1].mesh, between->mesh.get());
    EXPECT_EQ(q.blended[2].material, other.get());
    EXPECT_EQ(q.blended[3].instanceCount, 1u);
    EXPECT_NEAR(q.instances[q.blended[3].firstInstance].model[3].z, 5.0f, 1e-4f);
}

// Alpha blending at full alpha gives what drawing solid gives, so such work joins the opaque pass
// (written to depth, it spares the shading of what it hides); anything that can show through stays blended.
TEST(RenderQueue, ASeeThroughMaterialFadedFullyInOverSolidColoursIsDrawnWithTheOpaqueWork) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 0, 0});
    auto solid = MeshOf({{"primitive", "box"}}, "test/solid.json");
    auto seeThrough = MeshOf({{"primitive", "box"}, {"color", {1, 1, 1, 0.4}}}, "test/seethrough.json");
    struct Case {
        const char* what;
        json material;
        std::shared_ptr<Mesh> mesh;
        bool opaque;
    };
    const Case cases[] = {
        {"see-through material at full alpha", {{"transparent", true}}, solid, true},
        {"see-through material half faded", {{"transparent", true}, {"color", {1, 1, 1, 0.5}}}, solid, false},
        {"at full alpha over see-through vertex colours", {{"transparent", true}}, seeThrough, false},
        {"additive light at full alpha", {{"transparent", true}, {"blend", "Additive"}}, solid, false},
        {"an opaque material", json::object(), solid, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer* r = MakeBox({0, 0, 10});
        r->mesh = c.mesh;
        r->materials = {MaterialOf(c.material, "test/case" + std::to_string(index++) + ".json")};
        RenderQueue q;
        q.Build(CameraView::Of(*cam, 540, 960), {r});
        EXPECT_EQ(q.opaque.size(), c.opaque ? 1u : 0u);
        EXPECT_EQ(q.blended.size(), c.opaque ? 0u : 1u);
        r->gameObject()->SetActive(false);
    }
    // A mesh whose colours change to see-through is blended again.
    MeshRenderer* r = MakeBox({0, 0, 10});
    r->mesh = MeshOf({{"primitive", "box"}}, "test/changing.json");
    r->materials = {MaterialOf({{"transparent", true}}, "test/fading.json")};
    RenderQueue q;
    q.Build(CameraView::Of(*cam, 540, 960), {r});
    EXPECT_EQ(q.opaque.size(), 1u);
    r->mesh->vertices[0].color.w = 0.5f;
    ++r->mesh->version;
    q.Build(CameraView::Of(*cam, 540, 960), {r});
    EXPECT_EQ(q.blended.size(), 1u);
}

// A faded-out backdrop stays active for seconds before it deactivates itself; blended at alpha 0
// it would change no pixel but still cost its whole screen to fill.
TEST(RenderQueue, BlendedWorkAtAlphaZeroIsLeftOutAndAnyAlphaAboveIsDrawn) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 0, 0});
    struct Case {
        const char* what;
        json material;
        bool drawn;
    };
    const Case cases[] = {
        {"see-through, faded out", {{"transparent", true}, {"color", {1, 1, 1, 0}}}, false},
        {"additive, faded out", {{"transparent", true}, {"blend", "Additive"}, {"color", {1, 1, 1, 0}}}, false},
        {"an opaque material faded out", {{"color", {1, 1, 1, 0}}}, false},
        {"see-through, a trace left", {{"transparent", true}, {"color", {1, 1, 1, 0.002}}}, true},
        {"additive, a trace left", {{"transparent", true}, {"blend", "Additive"}, {"color", {1, 1, 1, 0.002}}}, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer* r = MakeBox({0, 0, 10});
        r->materials = {MaterialOf(c.material, "test/faded" + std::to_string(index++) + ".json")};
        RenderQueue q;
        q.Build(CameraView::Of(*cam, 540, 960), {r});
        EXPECT_TRUE(q.opaque.empty());
        EXPECT_EQ(q.blended.size(), c.drawn ? 1u : 0u);
        r->gameObject()->SetActive(false);
    }
}

// A backdrop the camera is inside of (a dome around the rider) lies behind every other blended
// piece, however near its centre is; of two such, the larger goes first. Sorting it by its centre
// painted it over the pieces inside it whose centres lay further.
TEST(RenderQueue, ABlendedBackdropAroundTheCameraIsDrawnBehindTheRestOfTheBlendedWork) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 0, 0});
    auto half = MaterialOf({{"transparent", true}, {"color", {1, 1, 1, 0.5}}}, "test/half.json");
    MeshRenderer* inside = MakeBox({0, 0, 30}, "Star");
    MeshRenderer* dome = MakeBox({0, 0, 5}, "Dome");
    dome->mesh = MeshOf({{"primitive", "sphere"}, {"radius", 60}, {"inverted", true}}, "test/dome.json");
    MeshRenderer* innerDome = MakeBox({0, 0, 8}, "InnerDome");
    innerDome->mesh = MeshOf({{"primitive", "sphere"}, {"radius", 40}, {"inverted", true}}, "test/innerdome.json");
    for (MeshRenderer* r : {inside, dome, innerDome}) r->materials = {half};
    RenderQueue q;
    q.Build(CameraView::Of(*cam, 540, 960), {inside, innerDome, dome});
    ASSERT_EQ(q.blended.size(), 3u);
    EXPECT_EQ(q.blended[0].mesh, dome->mesh.get());
    EXPECT_EQ(q.blended[1].mesh, innerDome->mesh.get());
    EXPECT_EQ(q.blended[2].mesh, inside->mesh.get());
}

// A dome at full alpha closing round the camera (the trick backdrop faded in) covers every pixel:
// what lies wholly beyond it is left out, as the depth test would throw all of it away, and it is
// drawn after what lies inside, which hides parts of it. Anything
// that could leave a pixel of the view uncovered keeps the whole queue.
TEST(RenderQueue, AnOpaqueDomeAroundTheCameraLeavesOutWhatLiesWhollyBeyondIt) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 0, 0});
    const json inwardSphere = {{"primitive", "sphere"}, {"radius", 60}, {"segments", 20}, {"rings", 12}, {"inverted", true}};
    auto dome = MeshOf(inwardSphere, "test/dome.json");
    json outwardDoc = inwardSphere;
    outwardDoc["inverted"] = false;
    auto outward = MeshOf(outwardDoc, "test/outward.json");
    auto solid = MaterialOf({{"transparent", true}, {"lit", false}}, "test/backdrop.json");
    auto half = MaterialOf({{"transparent", true}, {"color", {1, 1, 1, 0.5}}}, "test/half-backdrop.json");
    auto snow = MaterialOf({{"grain", 1.0}}, "test/snow.json");
    struct Case {
        const char* what;
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        vec3 centre, scale;
        float far;
        bool covers;
    };
    const Case cases[] = {
        {"faded fully in around the camera", dome, solid, {0, 0, 5}, vec3(1.0f), 1000.0f, true},
        {"turned and evenly scaled", dome, solid, {0, 0, 5}, vec3(0.8f), 1000.0f, true},
        {"half faded: the world shows through", dome, half, {0, 0, 5}, vec3(1.0f), 1000.0f, false},
        {"faces turned outwards: culled from inside", outward, solid, {0, 0, 5}, vec3(1.0f), 1000.0f, false},
        {"the camera against its wall: the near plane cuts it open", dome, solid, {0, 0, 58.5f}, vec3(1.0f), 1000.0f, false},
        {"the camera outside it", dome, solid, {0, 0, 100}, vec3(1.0f), 1000.0f, false},
        {"reaching past the far plane", dome, solid, {0, 0, 5}, vec3(1.0f), 50.0f, false},
        {"squashed: no longer a ball", dome, solid, {0, 0, 5}, vec3(1.0f, 0.5f, 1.0f), 1000.0f, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam->farClipPlane = c.far;
        MeshRenderer* backdrop = MakeBox(c.centre, "Backdrop" + std::to_string(index++));
        backdrop->transform()->SetLocalScale(c.scale);
        backdrop->transform()->SetRotation(math::EulerDegrees({0, 30, 0}));
        backdrop->mesh = c.mesh;
        backdrop->materials = {c.material};
        MeshRenderer* inside = MakeBox({0, 0, 20}, "Inside");
        inside->materials = {snow};  // snow goes after the rest, and the dome after snow
        MeshRenderer* straddling = MakeBox({0, 0, c.centre.z + 60 * c.scale.x}, "Straddling");
        MeshRenderer* beyond = MakeBox({0, 0, c.centre.z + 80 * c.scale.x}, "Beyond");
        RenderQueue q;
        q.Build(CameraView::Of(*cam, 540, 960), {inside, straddling, beyond, backdrop});
        EXPECT_EQ(q.coversView(), c.covers);
        if (c.covers) {
            ASSERT_FALSE(q.opaque.empty());
            EXPECT_EQ(q.opaque.back().mesh, c.mesh.get()) << "behind all the rest, it goes last";
        }
        std::size_t boxes = 0;
        for (const DrawBatch& b : q.opaque)
            if (b.mesh != c.mesh.get()) boxes += b.instanceCount;
        EXPECT_EQ(boxes, c.covers ? 2u : 3u);
        for (MeshRenderer* r : {backdrop, inside, straddling, beyond}) r->gameObject()->SetActive(false);
    }
}

// The ball a dome leaves free inside it lies within its faces; any other shape has none.
TEST(Mesh, OnlyOneInwardSphereEnclosesAPointAndNotOnceItsVerticesChange) {
    auto dome = MeshOf({{"primitive", "sphere"}, {"radius", 60}, {"segments", 20}, {"rings", 12}, {"inverted", true}, {"position", {1, 2, 3}}});
    const MeshEnclosure* e = dome->enclosure();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->centre, vec3(1, 2, 3));
    EXPECT_NEAR(e->outer, 60.0f, 1e-3f);
    EXPECT_GT(e->inner, 55.0f);
    EXPECT_LT(e->inner, 60.0f * std::cos(3.14159265f / 20.0f));  // the faces lie inside the sphere
    for (const json& other : {json{{"primitive", "sphere"}, {"radius", 60}},
                              json{{"primitive", "box"}, {"size", {100, 100, 100}}},
                              json{{"parts", {{{"primitive", "sphere"}, {"radius", 60}, {"inverted", true}}, {{"primitive", "box"}}}}}}) {
        SCOPED_TRACE(other.dump());
        EXPECT_EQ(MeshOf(other)->enclosure(), nullptr);
    }
    dome->vertices[0].position.x += 1.0f;
    ++dome->version;
    EXPECT_EQ(dome->enclosure(), nullptr);
}

TEST(RenderQueue, MeshesWhollyPastTheFogAreLeftOutUnlessUnfogged) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 0, 0});
    auto sky = MaterialOf({{"fog", false}}, "test/sky.json");
    MeshRenderer* near = MakeBox({0, 0, 50});
    MeshRenderer* far = MakeBox({0, 0, 300});
    MeshRenderer* mountain = MakeBox({0, 0, 300});
    mountain->materials = {sky};
    MeshRenderer* glow = MakeBox({0, 0, 300});
    glow->materials = {MaterialOf({{"transparent", true}, {"blend", "Additive"}}, "test/glow.json")};
    FrameLighting fog;
    fog.fog = true;
    fog.fogEnd = 100.0f;
    RenderQueue q;
    const std::vector<Renderer*> all = {near, far, mountain, glow};
    q.Build(CameraView::Of(*cam, 540, 960), all, &fog);
    EXPECT_EQ(q.instances.size(), 2u);  // the fogged far box and the far glow (added as black) are gone
    EXPECT_TRUE(q.blended.empty());
    fog.fog = false;
    q.Build(CameraView::Of(*cam, 540, 960), all, &fog);
    EXPECT_EQ(q.instances.size(), 4u);
}

// A far mesh is drawn only once the whole of the renderer lies past its distance; what is seen
// and where (bounds, visibility) still come from the full mesh.
TEST(RenderQueue, TheFarMeshIsDrawnOnlyWhenTheWholeRendererIsPastItsDistance) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 0, 0});
    auto fine = MeshOf({{"primitive", "sphere"}, {"segments", 12}}, "test/fine.json");
    auto plain = MeshOf({{"primitive", "sphere"}, {"segments", 4}}, "test/plain.json");
    struct Case {
        float z, farDistance;
        bool withFarMesh;
        const Mesh* drawn;
    } cases[] = {
        {30.0f, 25.0f, true, plain.get()},   // nearest point 29.5 away
        {25.2f, 25.0f, true, fine.get()},    // its near side is still within the distance
        {30.0f, 0.0f, true, fine.get()},     // distance 0: never
        {30.0f, 25.0f, false, fine.get()},   // no far mesh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        MeshRenderer* r = MakeBox({0, 0, c.z});
        r->mesh = fine;
        if (c.withFarMesh) r->farMesh = plain;
        r->farDistance = c.farDistance;
        RenderQueue q;
        q.Build(CameraView::Of(*cam, 540, 960), {r});
        ASSERT_EQ(q.opaque.size(), 1u);
        EXPECT_EQ(q.opaque[0].mesh, c.drawn);
        EXPECT_EQ(r->localBounds().size(), fine->bounds.size());
        r->gameObject()->SetActive(false);
    }
}

TEST(ParticleSystem, PlaysOnActivationForItsDurationThenStops) {
    FreshWorld();
    GameObject* go = GameObject::Create("Burst");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.duration = 0.5f;
    ps->main.loop = false;
    ps->main.startLifetime = 0.25f;
    ps->emission.rateOverTime = 60.0f;
    ps->emission.bursts = {{0.0f, 7}};
    Frame();
    EXPECT_FALSE(ps->isPlaying());
    go->SetActive(true);
    Frame();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GE(ps->particleCount(), 7);
    int frames = 1;
    while (ps->isPlaying() && frames < 200) Frame(), ++frames;
    // Emission ends at 0.5 s, the last particles live 0.25 s more.
    EXPECT_NEAR(float(frames) / 60.0f, 0.75f, 0.05f);
    EXPECT_EQ(ps->particleCount(), 0);
    // Deactivating drops the effect; reactivating plays it again.
    go->SetActive(false);
    Frame();
    go->SetActive(true);
    Frame();
    EXPECT_TRUE(ps->isPlaying());
}

TEST(ParticleSystem, EmissionSwitchStopAndRate) {
    FreshWorld();
    GameObject* go = GameObject::Create("Spray");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 10.0f;
    ps->emission.rateOverTime = 30.0f;
    for (int i = 0; i < 60; ++i) Frame();  // one second
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    ps->emission.enabled = false;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(ps->particleCount(), 30, 1);  // switched off: none added, none lost yet
    ps->emission.enabled = true;
    ps->Stop();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    EXPECT_FALSE(ps->isEmitting());
    ps->main.maxParticles = 5;
    ps->Clear();
    ps->Play();
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST(TrailRenderer, EmittingLeavesARibbonThatFadesAfterItsTime) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 5, -10});
    GameObject* rider = GameObject::Create("Rider");
    auto* trail = rider->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    for (int i = 0; i < 30; ++i) {
        rider->transform()->SetPosition({0, 0, float(i) * 0.2f});
        Frame();
    }
    EXPECT_GE(trail->points().size(), 25u);
    EXPECT_LE(trail->points().size(), 32u);  // only the last half second
    RenderQueue q;
    q.Build(CameraView::Of(*cam, 540, 960), {trail});
    ASSERT_EQ(q.blended.size(), 1u);
    EXPECT_EQ(q.blended[0].vertexCount, 6u * trail->points().size());  // points plus the head
    trail->emitting = false;
    for (int i = 0; i < 40; ++i) {
        rider->transform()->SetPosition({0, 0, 6.0f + float(i) * 0.2f});
        Frame();
    }
    EXPECT_TRUE(trail->points().empty());
}

// A large opaque mesh draws just the chunks its camera sees: every chunk inside the view is drawn,
// none outside it, nor (with a fogged material) any wholly past the fog's end. Blended work is drawn
// whole, since its pieces sorted apart would change what covers what.
// Snow, the ground the rest stands on, is drawn after the other opaque work of its camera, near
// runs of it first.
TEST(RenderQueue, SnowGoesAfterTheRestOfTheOpaqueWork) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 3, 0});
    auto snow = MaterialOf({{"grain", 1}}, "test/snow.json");
    auto plain = MaterialOf({{"color", "#FFFFFF"}}, "test/plain.json");
    auto ground = MeshOf({{"primitive", "plane"}, {"size", {60, 1, 200}}, {"segments", 30}, {"rings", 100}}, "test/snowfield.json");
    MeshRenderer* field = MakeBox({0, 0, 60});  // from 40 behind the camera to 160 ahead
    field->mesh = ground;
    field->materials = {snow};
    MeshRenderer* nearPiece = MakeBox({0, 0, 5});
    nearPiece->materials = {snow};
    MeshRenderer* tree = MakeBox({0, 0, 8});
    tree->materials = {plain};
    MeshRenderer* farRock = MakeBox({0, 0, 90});
    farRock->materials = {plain};
    RenderQueue q;
    q.Build(CameraView::Of(*cam, 540, 960), {field, nearPiece, tree, farRock}, nullptr);
    ASSERT_GE(q.opaque.size(), 4u);
    const auto firstSnow = std::find_if(q.opaque.begin(), q.opaque.end(), [](const DrawBatch& b) { return b.material->grain > 0.0f; });
    EXPECT_EQ(firstSnow - q.opaque.begin(), 2);  // the tree and the far rock, nearest first
    EXPECT_TRUE(std::all_of(firstSnow, q.opaque.end(), [](const DrawBatch& b) { return b.material->grain > 0.0f; }));
    EXPECT_EQ(q.opaque.front().depth < q.opaque[1].depth, true);
}

TEST(RenderQueue, ALargeOpaqueMeshDrawsOnlyTheChunksItsCameraSees) {
    FreshWorld();
    Camera* cam = MakeCamera({0, 3, 0});
    auto ground = MeshOf({{"primitive", "terrain"}, {"size", {60, 1, 200}}, {"segments", 30}, {"rings", 100}}, "test/ground.json");
    ASSERT_GT(ground->chunks.size(), 8u);
    const std::uint32_t all = static_cast<std::uint32_t>(ground->vertices.size());
    FrameLighting fogged;
    fogged.fog = true;
    fogged.fogStart = 10.0f;
    fogged.fogEnd = 40.0f;
    struct Case {
        const char* name;
        json material;
        bool fog;
        bool whole;
    } cases[] = {
        {"opaque", {{"color", "#FFFFFF"}}, false, false},
        {"opaque in fog", {{"color", "#FFFFFF"}}, true, false},
        {"opaque, no fog on it, in fog", {{"color", "#FFFFFF"}, {"fog", false}}, true, false},
        {"blended", {{"transparent", true}, {"color", {1, 1, 1, 0.5}}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer* r = MakeBox({0, 0, 60});  // from 40 behind the camera to 160 ahead
        r->mesh = ground;
        r->materials = {MaterialOf(c.material, std::string("test/") + c.name + ".json")};
        RenderQueue q;
        const CameraView view = CameraView::Of(*cam, 540, 960);
        q.Build(view, {r}, c.fog ? &fogged : nullptr);
        std::vector<bool> drawn(all, false);
        for (const DrawBatch& b : c.whole ? q.blended : q.opaque) {
            ASSERT_EQ(b.mesh, ground.get());
            ASSERT_LE(b.firstVertex + b.vertexCount, all);
            for (std::uint32_t v = b.firstVertex; v < b.firstVertex + b.vertexCount; ++v) drawn[v] = true;
        }
        if (c.whole) {
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), true), std::ptrdiff_t(all));
            r->gameObject()->SetActive(false);
            continue;
        }
        const Frustum frustum = Frustum::FromMatrix(view.viewProjection);
        const bool fogCuts = c.fog && r->materials[0]->fog;
        int seen = 0, unseen = 0;
        for (const MeshChunk& chunk : ground->chunks) {
            const Bounds wb = chunk.bounds.Transformed(r->transform()->localToWorldMatrix());
            const vec3 near = math::Clamp(view.position, wb.min, wb.max);
            const bool shown = frustum.Intersects(wb) && !(fogCuts && math::Length(near - view.position) > fogged.fogEnd);
            (shown ? seen : unseen) += 1;
            for (std::uint32_t v = chunk.firstVertex; v < chunk.firstVertex + chunk.vertexCount; ++v) ASSERT_EQ(drawn[v], shown);
        }
        EXPECT_GT(seen, 0);
        EXPECT_GT(unseen, 0);  // behind the camera, off to the sides or past the fog
        r->gameObject()->SetActive(false);
    }
}
