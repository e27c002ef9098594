// The game's render content: every material, mesh and model template loads, models instantiate
// with renderers, and the rider carries exactly the joints the animation names.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "RenderTestSupport.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using namespace rendertest;

namespace {

// Lists the JSON files directly inside a content folder as asset paths without extension, so
// Rider.json in templates/models becomes "templates/models/Rider". Subfolders are not searched.
// The result is sorted because directory iteration has no defined order, and failures should come
// in the same order on each run.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::string(PD_CONTENT_DIR) + "/" + folder))
        if (e.path().extension() == ".json") out.push_back(folder + "/" + e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Walks the hierarchy depth first and records each joint as a slash-separated path from the
// starting transform, whose own name is left out. With an empty prefix, Spine below Hips is stored
// as "Hips/Spine".
void Collect(const Transform* t, const std::string& prefix, std::set<std::string>& joints) {
    for (Transform* c : t->children()) {
        // rfind with position 0 is a starts-with test. Skipping here also skips whatever hangs
        // below the mesh part, since the recursion is never reached.
        if (c->gameObject()->name.rfind("Mesh_", 0) == 0) continue;  // mesh parts are not joints
        const std::string path = prefix.empty() ? c->gameObject()->name : prefix + "/" + c->gameObject()->name;
        joints.insert(path);
        Collect(c, path, joints);
    }
}

}  // namespace

TEST(RenderContent, EveryMaterialMeshAndModelLoads) {
    FreshWorld();
    // Registered before the first Load<Template>, as in the other tests here that load templates.
    SceneBuild::RegisterTemplateLoader();
    for (const auto& m : Files("assets/materials")) EXPECT_NO_THROW(Assets::Load<Material>(m)) << m;
    for (const auto& m : Files("assets/meshes")) {
        std::shared_ptr<Mesh> mesh;
        EXPECT_NO_THROW(mesh = Assets::Load<Mesh>(m)) << m;
        // A failed load is recorded without ending the test, so the remaining meshes are still
        // tried; the pointer is then null and must not be used.
        if (mesh) {
            EXPECT_GT(mesh->triangleCount(), 0u) << m;
        }
    }
    const auto models = Files("templates/models");
    // Without a lower limit, an empty list would let the loop below pass without checking a single
    // model.
    ASSERT_GE(models.size(), 15u);
    for (const auto& path : models) {
        SCOPED_TRACE(path);
        std::shared_ptr<Template> t;
        // The template is dereferenced on the next line, so a failed load has to end the test
        // here.
        ASSERT_NO_THROW(t = Assets::Load<Template>(path));
        GameObject* copy = Instantiate(t->root());
        const auto renderers = copy->GetComponentsInChildren<Renderer>();
        ASSERT_FALSE(renderers.empty());
        for (Renderer* r : renderers) {
            EXPECT_FALSE(r->materials.empty()) << r->gameObject()->name;
            if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
                // Only plain mesh renderers are asked for a mesh; other renderer types pass with
                // materials alone.
                EXPECT_TRUE(mr->mesh) << r->gameObject()->name;
            }
        }
    }
    EXPECT_TRUE(Log::Captured().empty() || Log::Captured().front().level == LogLevel::Info);
}

TEST(RenderContent, RiderHasTheAnimatedJointsAndStandsAboutOnePointEightTall) {
    FreshWorld();
    SceneBuild::RegisterTemplateLoader();
    GameObject* rider = Instantiate(Assets::Load<Template>("templates/models/Rider")->root());
    ASSERT_EQ(rider->name, "Model");
    std::set<std::string> joints;
    // Collection starts below the root, so "Model" appears in no path.
    Collect(rider->transform(), "", joints);
    const std::set<std::string> expected = {
        "Board", "Hips", "Hips/Spine", "Hips/Spine/Chest", "Hips/Spine/Chest/Head", "Hips/Spine/Chest/Head/HAT",
        "Hips/Spine/Chest/BACK", "Hips/Spine/Chest/UpperArm_L", "Hips/Spine/Chest/UpperArm_L/ARM_L",
        "Hips/Spine/Chest/UpperArm_L/LowerArm_L", "Hips/Spine/Chest/UpperArm_L/LowerArm_L/Hand_L",
        "Hips/Spine/Chest/UpperArm_R", "Hips/Spine/Chest/UpperArm_R/ARM_R", "Hips/Spine/Chest/UpperArm_R/LowerArm_R",
        "Hips/Spine/Chest/UpperArm_R/LowerArm_R/Hand_R", "Hips/UpperLeg_L", "Hips/UpperLeg_L/LEG_L",
        "Hips/UpperLeg_L/LowerLeg_L", "Hips/UpperLeg_L/LowerLeg_L/Foot_L", "Hips/UpperLeg_R", "Hips/UpperLeg_R/LEG_R",
        "Hips/UpperLeg_R/LowerLeg_R", "Hips/UpperLeg_R/LowerLeg_R/Foot_R"};
    // The sets must be equal: a missing joint fails, and so does an extra or renamed one.
    EXPECT_EQ(joints, expected);
    for (const char* socket : {"Hips/Spine/Chest/Head/HAT", "Hips/Spine/Chest/BACK", "Hips/Spine/Chest/UpperArm_L/ARM_L"})
    {
        const GameObject* go = rider->transform()->Find(socket)->gameObject();
        EXPECT_EQ(go->transform()->childCount(), 0) << socket << " is an empty socket";
        // Must be an assertion that stops the test, because the next line reads the component at
        // index 1.
        ASSERT_EQ(go->components().size(), 2u) << socket << " carries its Socket";
        EXPECT_EQ(go->components()[1]->typeInfo()->name, "Socket") << socket;
    }
    Bounds all;
    // The merged bounds of the skinned parts measure rider and board together: the height may lie
    // between 1.7 and 1.9, and the lowest point within 0.02 of the ground.
    for (auto* r : rider->GetComponentsInChildren<SkinnedMeshRenderer>()) all.Encapsulate(r->bounds());
    EXPECT_NEAR(all.size().y, 1.8f, 0.1f);
    EXPECT_NEAR(all.min.y, 0.0f, 0.02f);  // stands on the board, the board on the ground
    EXPECT_GT(all.size().z, 1.2f);        // the board points along +z
}

TEST(RenderContent, EffectsHaveTheirSwitchesSet) {
    FreshWorld();
    SceneBuild::RegisterTemplateLoader();
    auto burst = Instantiate(Assets::Load<Template>("templates/models/CoinBurst")->root());
    auto* ps = burst->GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    // The burst plays once and the spray below loops. A burst that looped would never reach the
    // end that its removal depends on.
    EXPECT_FALSE(ps->main.loop);
    EXPECT_GT(ps->main.duration, 0.0f);  // what a self-removing effect waits for
    auto spray = Instantiate(Assets::Load<Template>("templates/models/SnowSpray")->root());
    EXPECT_TRUE(spray->GetComponentInChildren<ParticleSystem>()->main.loop);
    auto trail = Instantiate(Assets::Load<Template>("templates/models/SkiTrail")->root());
    // Looked up on the root object itself, not among its children as with the particle systems
    // above.
    EXPECT_NE(trail->GetComponent<TrailRenderer>(), nullptr);
}
