#pragma once
// A camera: projection, culling mask by layer, clear flags and depth order. Several cameras draw per
// frame in depth order (the sky camera first, then the main camera over it). The math here works
// headless; drawing is the renderer backend's.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

template <typename T> struct Schema;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
public:
    Camera();
    static void Describe(Schema<Camera>& s);

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int cullingMask = -1;       // every layer
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.55f, 0.75f, 0.95f, 1.0f};
    float depth = 0.0f;         // lower draws first
    bool isMain = false;        // the "MainCamera" of the scene
    bool useFog = true;         // a sky camera drawing a miniature far-away scene turns fog off

    // The enabled main camera (the first marked isMain, else the first enabled one).
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    float aspect() const;
    mat4 projectionMatrix() const;
    mat4 worldToCameraMatrix() const;  // view matrix; our world is left-handed (+x right, +y up, +z ahead)
    mat4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }
    // Screen points are in pixels, origin bottom-left; z is the distance in front of the camera.
    vec3 WorldToScreenPoint(vec3 world) const;
    vec3 ScreenToWorldPoint(vec3 screen) const;
    bool IsLayerVisible(int layer) const { return (static_cast<unsigned>(cullingMask) >> layer) & 1u; }

    // Raised after this camera has drawn (end-of-camera rendering), with the camera.
    static Event<Camera*> endCameraRendering;
    // Per-camera post-render hook, run right after this camera's draw.
    virtual void OnPostRender() {}

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
