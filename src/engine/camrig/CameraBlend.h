#pragma once
// How the brain goes from one live virtual camera to the next, and what a camera hands it.
#include "engine/core/Math.h"

namespace engine {

template <typename T> struct Schema;

enum class CameraBlendStyle { Cut, EaseInOut, Linear };

// A blend style with its duration; the goal's "immediate cut" is {Cut, 0}.
struct CameraBlendDefinition {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2.0f;  // seconds

    static void Describe(Schema<CameraBlendDefinition>& s);
    static CameraBlendDefinition Cut() { return {CameraBlendStyle::Cut, 0.0f}; }
    bool IsCut() const { return style == CameraBlendStyle::Cut || !(time > 0.0f); }
    // Blend weight (0 … 1) of the incoming camera at elapsed seconds.
    float Weight(float elapsed) const;
};

// The lens of a virtual camera.
struct LensSettings {
    float fieldOfView = 60.0f;  // vertical, degrees
    static void Describe(Schema<LensSettings>& s);
};

// What a virtual camera wants the real one to show.
struct CameraState {
    vec3 position{0.0f};
    quat rotation{1, 0, 0, 0};
    float fieldOfView = 60.0f;
    // Where the camera aims, when it aims at a target. A blend between two aiming cameras swings
    // round the blended point and aims at it, so the subject stays framed all through the blend.
    bool hasLookAt = false;
    vec3 lookAtPoint{0.0f};

    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

}  // namespace engine
