#pragma once
// A virtual camera: where the real camera should be, what it should look at, and its lens. The
// CameraBrain on the main camera shows the enabled virtual camera with the highest priority (ties:
// the one enabled most recently) and blends between them.
//
// A virtual camera moves its own transform, so a camera without a follow target keeps its authored
// placement and one without a look-at target keeps its authored rotation. Pure math: works headless.
#include <cstdint>
#include <vector>

#include "engine/camrig/CameraBlend.h"
#include "engine/core/Behaviour.h"

namespace engine {

template <typename T> struct Schema;

// World: the offset is in world axes. Target: the offset turns with the follow target.
enum class FollowBinding { World, Target };

class VirtualCamera : public Behaviour {
public:
    VirtualCamera();
    ~VirtualCamera() override;
    static void Describe(Schema<VirtualCamera>& s);

    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    vec3 followOffset{0.0f, 3.0f, -7.0f};
    FollowBinding bindingMode = FollowBinding::World;
    // Seconds to close 99% of the gap to the wanted position, per world axis; 0 follows rigidly.
    vec3 damping{0.3f, 0.3f, 0.3f};
    // Seconds to close 99% of the turn towards the look-at target; 0 aims at once.
    float lookAtDamping = 0.0f;
    LensSettings lens;

    // Moves the camera by dt seconds of its follow and aim; the brain calls it once per frame.
    virtual void UpdateCameraState(float deltaTime);
    CameraState state() const { return _state; }
    // Forget the damping history: the next update goes straight to the wanted placement.
    void SnapNextUpdate() { _snap = true; }

    bool isLive() const;
    // Enabled virtual cameras, with the order in which they were enabled.
    static const std::vector<VirtualCamera*>& allCameras();
    std::uint64_t activationOrder() const { return _activationOrder; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The placement the camera wants this frame, before damping.
    virtual vec3 DesiredPosition() const;
    void Aim(float deltaTime);

    CameraState _state;
    bool _snap = true;

private:
    std::uint64_t _activationOrder = 0;
};

// Fraction of a gap that damping of that many seconds closes in dt seconds (1 when undamped).
float DampingFactor(float dampingSeconds, float deltaTime);

}  // namespace engine
