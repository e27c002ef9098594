/*
 * Builds the small scenes of the camera rig tests: an emptied world, a main camera with its brain,
 * and virtual cameras that stand still.
 */
#pragma once
#include "engine/camrig/CameraBrain.h"
#include "engine/camrig/ImpulseSource.h"
#include "engine/camrig/OrbitalCamera.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace camtest {
using namespace engine;

// Also resets the clock and the captured log, so frame counts and messages start anew.
inline void FreshWorld() {
    World::Get().Clear();
    Log::ClearCapture();
    Time::Reset();
}

// Deletes nothing itself: its objects stay in the world until FreshWorld, so build it after that
// call.
struct MainCamera {
    GameObject* go;
    Camera* camera;
    CameraBrain* brain;
    MainCamera() {
        go = GameObject::Create("Main Camera");
        camera = go->AddComponent<Camera>();
        camera->isMain = true;
        brain = go->AddComponent<CameraBrain>();
    }
    vec3 position() const { return go->transform()->position(); }
};

// A still virtual camera at a place, with a priority.
inline VirtualCamera* StillCamera(const char* name, vec3 at, int priority, float fov = 60.0f) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority = priority;
    v->lens.fieldOfView = fov;
    return v;
}
}  // namespace camtest
