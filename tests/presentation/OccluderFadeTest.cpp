// Something between the camera and the rider fades while it is in the way and comes back after.
#include "run/GameScenario.h"

#include <memory>

#include "character/CharacterMaster.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "presentation/OccluderFade.h"

using namespace engine;
using game::Game;

namespace {

class Occluders : public gametest::GameScenario {
protected:
    // A level running a few frames with the fade on its main camera.
    game::OccluderFade* StartLevelWithFade() {
        StartLevel();
        Camera* camera = Camera::main();
        EXPECT_NE(camera, nullptr);
        if (!camera) return nullptr;
        auto* fade = camera->gameObject()->AddComponent<game::OccluderFade>();
        Frames(5);
        return fade;
    }
};

MeshRenderer* Pillar(const char* name, vec3 at, vec3 size = {1.0f, 4.0f, 1.0f}) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    MeshPart part;
    part.size = size;
    mesh->AddPart(part);
    mesh->RecalculateBounds();
    r->mesh = mesh;
    r->SetSharedMaterial(std::make_shared<Material>());
    return r;
}

TEST_F(Occluders, APillarBetweenCameraAndRiderFadesAndComesBack) {
    auto* fade = StartLevelWithFade();
    ASSERT_NE(fade, nullptr);
    const vec3 eye = Camera::main()->transform()->position();
    const vec3 rider = Game::instance->_player->transform()->position() + vec3(0.0f, 0.9f, 0.0f);
    MeshRenderer* between = Pillar("between", 0.5f * (eye + rider));
    MeshRenderer* aside = Pillar("aside", 0.5f * (eye + rider) + vec3(6.0f, 0.0f, 0.0f));
    const std::shared_ptr<Material> shared = between->sharedMaterial();
    Frames(30);
    EXPECT_NEAR(between->color().a, fade->_fadedAlpha, 1e-3f);
    EXPECT_NEAR(aside->color().a, 1.0f, 1e-6f);
    EXPECT_EQ(fade->FadedCount(), 1u);
    // Out of the way again: back to its own look, and no longer followed.
    between->transform()->SetPosition(between->transform()->position() + vec3(-6.0f, 0.0f, 0.0f));
    Frames(30);
    // The copy made for the fade is dropped once it looks like the shared material again.
    EXPECT_EQ(between->sharedMaterial(), shared);
    EXPECT_NEAR(between->color().a, 1.0f, 1e-6f);
    EXPECT_EQ(fade->FadedCount(), 0u);
}

// A banked piece of slope reaches above the line to the rider, and a dome holds the camera: both
// cross the line, neither hides the rider, and fading either made the world see-through.
TEST_F(Occluders, TheGroundRiddenOnAndADomeAroundTheCameraStayOpaque) {
    auto* fade = StartLevelWithFade();
    ASSERT_NE(fade, nullptr);
    const vec3 eye = Camera::main()->transform()->position();
    const vec3 feet = Game::instance->_player->transform()->position();
    MeshRenderer* ground = Pillar("ground", feet, {30.0f, 5.0f, 30.0f});
    MeshRenderer* dome = Pillar("dome", eye, {300.0f, 300.0f, 300.0f});
    Frames(30);
    EXPECT_NEAR(ground->color().a, 1.0f, 1e-6f);
    EXPECT_NEAR(dome->color().a, 1.0f, 1e-6f);
    EXPECT_EQ(fade->FadedCount(), 0u);
}

}  // namespace
