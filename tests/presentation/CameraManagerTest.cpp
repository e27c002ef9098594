/*
 * Checks the follow and trick cameras, the delayed hiding of the world and the field of view blend
 * in a running level. CameraManager picks the camera from the player's state, so the tests call
 * UpdateState before SwitchCamera. Waits are counted in frames at 60 a second and placed on both
 * sides of the two-second delay.
 */
#include "run/GameScenario.h"

#include "character/CharacterMaster.h"
#include "engine/camrig/ImpulseSource.h"
#include "engine/camrig/OrbitalCamera.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/Layers.h"
#include "engine/render/Camera.h"
#include "presentation/CameraManager.h"

using namespace engine;
using game::CameraManager;
using game::Game;

namespace {

class Cameras : public gametest::GameScenario {
protected:
    CameraManager* cams = nullptr;
    game::CharacterMaster* player = nullptr;
    int worldLayers = 0;
    // The order matters: the base fixture comes first, then StartLevel, and only then are the
    // camera manager and the player taken from Game::instance.
    void SetUp() override {
        GameScenario::SetUp();
        StartLevel();
        cams = Game::instance->CamManager();
        player = Game::instance->_player.Get();
        ASSERT_NE(cams, nullptr);
        worldLayers = LayerMask::GetMask({"Default", "Ground", "Interactable"});
    }
    // Shown needs all three layer bits and hidden needs none of them. A mask with only one or two
    // set fails both checks, so a partial hide cannot pass as either.
    bool WorldShown() const { return (cams->_mainCam->cullingMask & worldLayers) == worldLayers; }
    bool WorldHidden() const { return (cams->_mainCam->cullingMask & worldLayers) == 0; }
};

TEST_F(Cameras, TheRigFollowsThePlayerAndTheTrickCameraOrbits) {
    EXPECT_EQ(cams->_normalCam->follow.Get(), player->transform());
    EXPECT_EQ(cams->_trickCam->follow.Get(), player->transform());
    EXPECT_EQ(cams->_trickCam->lookAt.Get(), player->characterHead.Get());
    // The orbit's axis values are checked only after a frame has run.
    Frames(1);
    EXPECT_EQ(cams->_trickCam->xAxis.inputAxisValue, 1.0f);
    EXPECT_EQ(cams->_trickCam->xAxis.maxSpeed, 200.0f);
    ASSERT_TRUE(cams->_cameraImpulseSource);
    cams->SetCameraShake(5.0f);
    EXPECT_TRUE(cams->_cameraImpulseSource->isShaking());
}

TEST_F(Cameras, TrickModeHidesTheWorldAfterTwoSecondsAndAnEarlyReturnCancelsTheHide) {
    player->UpdateState(game::CharacterState::Trick);
    cams->SwitchCamera();
    EXPECT_TRUE(cams->_trickCam->enabled());
    EXPECT_FALSE(cams->_normalCam->enabled());
    EXPECT_EQ(cams->_trickCam->priority, 1);
    // 110 frames are 1.83 s, just before the hide; the 15 that follow bring it to 2.08 s, just
    // after.
    Frames(110);
    EXPECT_TRUE(WorldShown()) << "still visible before 2 s";
    Frames(15);
    EXPECT_TRUE(WorldHidden());

    player->UpdateState(game::CharacterState::Normal);
    cams->SwitchCamera();
    // No frame has run since the switch, so SwitchCamera itself must bring the layers back.
    EXPECT_TRUE(WorldShown());
    EXPECT_EQ(cams->_normalCam->priority, 1);

    // In and out again within a second: the pending hide must not fire later.
    player->UpdateState(game::CharacterState::Trick);
    cams->SwitchCamera();
    Frames(60);
    player->UpdateState(game::CharacterState::Normal);
    cams->SwitchCamera();
    // The cancelled hide would have been due 60 frames into this wait, so it has ample time to
    // show up if it were still pending.
    Frames(120);
    EXPECT_TRUE(WorldShown());
}

TEST_F(Cameras, FieldOfViewChangesOverTwoSecondsFromWhereItStands) {
    cams->ChangeFOV(70.0f);
    Frames(60);
    const float halfway = cams->_normalCam->lens.fieldOfView;
    // Half of the two seconds covers half of the way from 60 to 70.
    EXPECT_NEAR(halfway, 65.0f, 0.3f);
    // Replaces the blend still under way and starts from the current value: about 65 towards 60
    // gives 62.5 after another second. Starting from the old target of 70 would give 65.
    cams->ChangeFOV(60.0f);
    Frames(60);
    EXPECT_NEAR(cams->_normalCam->lens.fieldOfView, (halfway + 60.0f) / 2.0f, 0.3f);
    Frames(90);
    EXPECT_NEAR(cams->_normalCam->lens.fieldOfView, 60.0f, 0.1f) << "just short of the target";
}

}  // namespace
