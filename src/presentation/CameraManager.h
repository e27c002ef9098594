#pragma once
// Sits on the camera rig: the normal follow camera for riding and the orbiting trick camera, the
// switch between them by the character's state, the world layers hidden during trick mode, shakes,
// the speed power-up's field of view and the blend style for the goal.
#include <string>

#include "engine/camrig/CameraBlend.h"
#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
class VirtualCamera;
class OrbitalCamera;
class CameraBrain;
class ImpulseSource;
class Camera;
class Transform;
}

namespace game {

class CameraManager : public engine::Behaviour {
public:
    static void Describe(engine::Schema<CameraManager>& s);

    engine::Ref<engine::VirtualCamera> _normalCam;
    engine::Ref<engine::OrbitalCamera> _trickCam;
    bool _invertTrickCam = false;
    engine::Ref<engine::CameraBrain> _cameraBrain;
    // May be missing: then nothing shakes.
    engine::Ref<engine::ImpulseSource> _cameraImpulseSource;
    engine::RoutineHandle _lastFovRoutine;
    engine::Ref<engine::Camera> _mainCam;

    void SwitchCamera();
    void HideLayerMasks();
    void EnableLayerMask(const std::string& layerName);
    void DisableLayerMask(const std::string& layerName);
    void SetCameraPriority(engine::VirtualCamera* camToChange, int newPriorityValue);
    void SetCameraTransition(engine::CameraBlendDefinition style);
    void SetCameraShake(float shakeIntensity);
    void SetCameraTarget(engine::Transform* followTarget);
    void ChangeFOV(float fieldOfView);

    void Awake() override;
    void LateUpdate() override;

private:
    engine::Routine ChangeFOVOverTime(float fieldOfView);
};

}  // namespace game
