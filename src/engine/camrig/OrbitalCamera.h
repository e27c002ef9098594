#pragma once
// A virtual camera that follows a target and circles it around the vertical axis, driven by a
// horizontal axis: input value (−1 … 1) times the maximum speed in degrees per second, reversed by
// the invert switch. It looks at its look-at target, or at the follow target when none is set.
#include "engine/camrig/VirtualCamera.h"

namespace engine {

struct AxisState {
    float value = 0.0f;           // degrees around the target, 0 … 360
    float maxSpeed = 300.0f;      // degrees per second at input 1
    float inputAxisValue = 0.0f;  // set by game code every frame, −1 … 1
    bool invertInput = false;

    static void Describe(Schema<AxisState>& s);
    void Update(float deltaTime);
};

class OrbitalCamera : public VirtualCamera {
public:
    static void Describe(Schema<OrbitalCamera>& s);
    AxisState xAxis;

    void UpdateCameraState(float deltaTime) override;

protected:
    vec3 DesiredPosition() const override;
};

}  // namespace engine
