// The rider's shadow stays on the ground under it and pales with height.
#include "run/GameScenario.h"

#include <memory>

#include "character/CharacterMaster.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "presentation/GroundShadow.h"

using namespace engine;
using game::Game;

namespace {

class Shadows : public gametest::GameScenario {};

TEST_F(Shadows, StaysOnTheGroundUnderTheRiderAndPalesWithHeight) {
    StartLevel();
    game::CharacterMaster* rider = Game::instance->_player.Get();
    auto* go = GameObject::Create("Shadow", rider->transform());
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>();
    auto material = std::make_shared<Material>();
    material->color.a = 0.4f;
    r->SetSharedMaterial(material);
    go->AddComponent<game::GroundShadow>();
    Frames(3);
    const float groundY = go->transform()->position().y;
    const float grounded = r->color().a;
    EXPECT_NEAR(grounded, 0.4f, 0.05f);
    // Lifted high above the slope, the shadow keeps to the ground, smaller and paler.
    rider->transform()->SetPosition(rider->transform()->position() + vec3(0.0f, 6.0f, 0.0f));
    if (auto* body = rider->GetComponent<Rigidbody>()) body->useGravity = false;
    Frames(1);
    EXPECT_NEAR(go->transform()->position().y, groundY, 0.05f);
    EXPECT_LT(r->color().a, 0.7f * grounded);
    EXPECT_LT(go->transform()->localScale().x, 0.9f);
}

}  // namespace
