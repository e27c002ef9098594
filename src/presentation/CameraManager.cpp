/*
 * Hands the view between two virtual cameras: SwitchCamera reads the player's state, enables one
 * camera, disables the other and swaps their priorities. Awake must come first, as it finds the
 * brain, the impulse source and the main camera that the other methods use; where one of these is
 * missing, the calls that need it do nothing. World layers are hidden and shown through bits of
 * the main camera's culling mask. Field of view changes run as a routine over several frames, one
 * at a time.
 */
#include "presentation/CameraManager.h"

#include "character/CharacterMaster.h"
#include "engine/camrig/CameraBrain.h"
#include "engine/camrig/ImpulseSource.h"
#include "presentation/ComfortOptions.h"
#include "engine/camrig/OrbitalCamera.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void CameraManager::Describe(Schema<CameraManager>& s) {
    s.Field("_normalCam", &CameraManager::_normalCam);
    s.Field("_trickCam", &CameraManager::_trickCam);
    s.Field("_invertTrickCam", &CameraManager::_invertTrickCam);
    s.Method("SwitchCamera", &CameraManager::SwitchCamera);
    // SwitchCamera passes this same string to Invoke and CancelInvoke, so a rename has to cover
    // all three places.
    s.Method("HideLayerMasks", &CameraManager::HideLayerMasks);
    s.Method("EnableLayerMask", &CameraManager::EnableLayerMask);
    s.Method("DisableLayerMask", &CameraManager::DisableLayerMask);
    s.Method("SetCameraShake", &CameraManager::SetCameraShake);
    s.Method("ChangeFOV", &CameraManager::ChangeFOV);
}
REGISTER_BEHAVIOUR(CameraManager);

// The player is looked up once, here. If there is none at this moment, the targets stay as they
// were, and SetCameraTarget can later set the follow target of the normal camera only.
void CameraManager::Awake() {
    // The rig's own main camera; its children are not enabled yet while the rig is being copied.
    _cameraBrain = GetComponentInChildren<CameraBrain>(true);
    if (!_cameraBrain)
        if (Camera* main = Camera::main()) _cameraBrain = main->GetComponent<CameraBrain>();
    if (!_cameraBrain) Log::Error("CameraManager: no CameraBrain on the main camera; the rig shows nothing.");
    if (_cameraBrain) {
        _cameraImpulseSource = _cameraBrain->GetComponent<ImpulseSource>();
        _mainCam = _cameraBrain->GetComponent<Camera>();
    }
    if (!_mainCam) _mainCam = Camera::main();

    const Game* game = Game::instance.Get();
    const CharacterMaster* player = game ? game->_player.Get() : nullptr;
    if (player) {
        if (_normalCam) _normalCam->follow = player->transform();
        if (_trickCam) {
            _trickCam->follow = player->transform();
            _trickCam->lookAt = player->characterHead;
        }
    }
    // Stands outside the player check, so the inversion is set even when no player was found.
    if (_trickCam) _trickCam->xAxis.invertInput = _invertTrickCam;
}

// The axis gets a constant full input every frame, so the trick camera keeps orbiting without the
// player steering it. Values written to these two fields elsewhere last only until the next call.
void CameraManager::LateUpdate() {
    if (!_trickCam) return;
    _trickCam->xAxis.inputAxisValue = 1.0f;
    _trickCam->xAxis.maxSpeed = 200.0f;
}

void CameraManager::SwitchCamera() {
    const Game* game = Game::instance.Get();
    const CharacterMaster* player = game ? game->_player.Get() : nullptr;
    // The state is read here and not passed in, so the character must already be in its new state
    // when this is called. Without a player the normal camera is chosen.
    if (player && player->CheckState(CharacterState::Trick)) {
        Invoke("HideLayerMasks", 2.0f);
        if (_normalCam) _normalCam->SetEnabled(false);
        if (_trickCam) _trickCam->SetEnabled(true);
        SetCameraPriority(_normalCam.Get(), 0);
        SetCameraPriority(_trickCam.Get(), 1);
    } else {
        // A switch back within the 2 s must not leave the world hidden afterwards.
        CancelInvoke("HideLayerMasks");
        EnableLayerMask("Default");
        EnableLayerMask("Ground");
        EnableLayerMask("Interactable");
        if (_normalCam) _normalCam->SetEnabled(true);
        if (_trickCam) _trickCam->SetEnabled(false);
        SetCameraPriority(_trickCam.Get(), 0);
        SetCameraPriority(_normalCam.Get(), 1);
    }
}

// SwitchCamera turns the same three layers on again by name. A layer added here must be added
// there too, or it stays hidden after the trick.
void CameraManager::HideLayerMasks() {
    DisableLayerMask("Default");
    DisableLayerMask("Ground");
    DisableLayerMask("Interactable");
}

void CameraManager::EnableLayerMask(const std::string& layerName) {
    const int layer = LayerMask::NameToLayer(layerName);
    if (layer < 0 || !_mainCam) return;
    // Layer 3 gives 1 << 3 = 8, so only that bit is set and the other layers keep their state.
    _mainCam->cullingMask |= 1 << layer;
}

void CameraManager::DisableLayerMask(const std::string& layerName) {
    const int layer = LayerMask::NameToLayer(layerName);
    if (layer < 0 || !_mainCam) return;
    // A mask of binary 1011 with layer 3 becomes 0011; clearing a bit that is already clear
    // changes nothing.
    _mainCam->cullingMask &= ~(1 << layer);
}

void CameraManager::SetCameraPriority(VirtualCamera* camToChange, int newPriorityValue) {
    if (camToChange) camToChange->priority = newPriorityValue;
}

void CameraManager::SetCameraTransition(CameraBlendDefinition style) {
    if (_cameraBrain) _cameraBrain->defaultBlend = style;
}

void CameraManager::SetCameraShake(float shakeIntensity) {
    // An intensity of 2 goes out as 2, or as 0.5 when reduced shake is on.
    if (_cameraImpulseSource) _cameraImpulseSource->GenerateImpulse(shakeIntensity * ComfortOptions::ShakeScale());
}

void CameraManager::SetCameraTarget(Transform* followTarget) {
    if (_normalCam) _normalCam->follow = followTarget;
}

void CameraManager::ChangeFOV(float fieldOfView) {
    // Two routines writing the same lens would fight each other. The new one starts from the value
    // the stopped one had reached, so the view does not jump.
    if (_lastFovRoutine) StopRoutine(_lastFovRoutine);
    _lastFovRoutine = StartRoutine(ChangeFOVOverTime(fieldOfView));
}

Routine CameraManager::ChangeFOVOverTime(float fieldOfView) {
    if (!_normalCam) co_return;
    const float start = _normalCam->lens.fieldOfView;
    float t = 0.0f;
    // Stops just short of the target: the last value written is the one for the last t below 2.
    while (true) {
        if (!_normalCam) co_return;
        // Going from 60 to 80, t = 1 gives 60 + 20 * 0.5 = 70, and a last t of 1.98 gives 79.8.
        _normalCam->lens.fieldOfView = start + (fieldOfView - start) * math::Clamp01(t * 0.5f);
        co_await Wait::NextFrame();
        t += Time::deltaTime;
        if (t >= 2.0f) break;
    }
    co_await Wait::NextFrame();
}

}  // namespace game
