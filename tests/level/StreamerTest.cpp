// An authored level's far scenery stays off until it comes within reach of the rider.
#include "run/GameScenario.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "level/LevelStreamer.h"

using namespace engine;

namespace {

class Streamer : public gametest::GameScenario {};

TEST_F(Streamer, FarSceneryWaitsUntilItComesWithinReach) {
    StartLevel();
    auto* root = GameObject::Create("StreamedLevel");
    auto piece = [&](const char* name, float z) {
        auto* go = GameObject::Create(name, root->transform());
        go->layer = LayerMask::NameToLayer("Scenery");
        go->transform()->SetLocalPosition(vec3(0.0f, 0.0f, z));
        return go;
    };
    GameObject* near = piece("near", 60.0f);
    GameObject* far = piece("far", 400.0f);
    GameObject* other = GameObject::Create("goal", root->transform());
    other->transform()->SetLocalPosition(vec3(0.0f, 0.0f, 500.0f));
    auto* streamer = root->AddComponent<game::LevelStreamer>();
    Frames(2);
    EXPECT_TRUE(near->activeSelf());
    EXPECT_FALSE(far->activeSelf());
    EXPECT_TRUE(other->activeSelf()) << "only segments and scenery are streamed";
    EXPECT_EQ(streamer->WaitingCount(), 1u);
    // The level comes towards the rider: within reach, the far piece is switched on.
    root->transform()->SetPosition(vec3(0.0f, 0.0f, -300.0f));
    Frames(1);
    EXPECT_TRUE(far->activeSelf());
    EXPECT_EQ(streamer->WaitingCount(), 0u);
}

}  // namespace
