#pragma once
// Sits on the main camera and drives it from the live virtual camera: the enabled one with the
// highest priority, ties going to the one enabled most recently. A change of live camera blends
// with the default blend (settable at run time) or cuts. An ImpulseSource on the same object shakes
// the result.
//
// Runs in System::AfterUpdate, after the game's LateUpdate (where it moves targets and sets the
// orbit input) and after the animation system, so this frame's pose and targets are seen. Writes
// the camera's transform and field of view. Pure math: works headless.
#include <vector>

#include "engine/camrig/CameraBlend.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/Behaviour.h"

namespace engine {

template <typename T> struct Schema;

class CameraBrain : public Behaviour {
public:
    CameraBrain();
    ~CameraBrain() override;
    static void Describe(Schema<CameraBrain>& s);

    CameraBlendDefinition defaultBlend;
    bool ignoreTimeScale = false;

    VirtualCamera* activeVirtualCamera() const { return _active.Get(); }
    bool isBlending() const { return _blending; }
    float blendWeight() const;  // of the incoming camera, 1 when not blending
    CameraState outputState() const { return _output; }  // before shaking

    // Updates every enabled virtual camera, then the brain. The rig system does both parts itself
    // once a frame; tests drive a brain directly.
    void ManualUpdate(float deltaTime);
    void Resolve(float deltaTime);

    static VirtualCamera* ChooseLiveCamera();
    static const std::vector<CameraBrain*>& allBrains();
    static void UpdateVirtualCameras(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<VirtualCamera> _active;
    bool _hasOutput = false;
    bool _blending = false;
    CameraBlendDefinition _blend;
    float _blendElapsed = 0.0f;
    Ref<VirtualCamera> _blendFrom;
    CameraState _blendFromState;
    CameraState _output;
};

}  // namespace engine
