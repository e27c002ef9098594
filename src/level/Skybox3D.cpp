/*
 * OnEnable finds both cameras and subscribes to the end-of-camera event, and UpdateSkyCamera then
 * copies the view on each such event until OnDisable or OnDestroy unsubscribes. The captured this
 * pointer makes that removal necessary.
 */
#include "level/Skybox3D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

namespace game {

using namespace engine;

void Skybox3D::Describe(Schema<Skybox3D>& s) {
    s.Field("mainCam", &Skybox3D::mainCam);
    s.Field("_parallaxScaling", &Skybox3D::_parallaxScaling);
}
REGISTER_BEHAVIOUR(Skybox3D);

void Skybox3D::OnEnable() {
    skyBoxCam = GetComponent<Camera>();
    // The main camera is looked up again each time: the rig may be built after the sky.
    Camera* found = Camera::main();
    // The sky camera may itself be returned as the main one; following itself would feed its own
    // position back into it.
    if (found && found != skyBoxCam.Get()) mainCam = found;
    if (mainCam) {
        // Clearing only depth keeps the sky already drawn behind the world.
        mainCam->clearFlags = CameraClearFlags::Depth;
        cameraPlace = mainCam->transform()->position();
    }
    if (_subscription == 0) _subscription = Camera::endCameraRendering.Add([this](Camera*) { UpdateSkyCamera(); });
}

void Skybox3D::OnDisable() { Unsubscribe(); }
void Skybox3D::OnDestroy() { Unsubscribe(); }

void Skybox3D::Unsubscribe() {
    if (_subscription != 0) Camera::endCameraRendering.Remove(_subscription);
    _subscription = 0;
}

void Skybox3D::UpdateSkyCamera() {
    if (!mainCam || mainCam->IsDestroyRequested()) {
        Camera* found = Camera::main();
        if (!found || found == skyBoxCam.Get()) return;
        mainCam = found;
        mainCam->clearFlags = CameraClearFlags::Depth;
    }
    if (!skyBoxCam) return;
    Transform* main = mainCam->transform();
    cameraPlace = main->position();
    skyBoxCam->fieldOfView = mainCam->fieldOfView;
    skyBoxCam->transform()->SetRotation(main->rotation());
    // With a scaling of 0.01, a main camera at (0, 50, 300) puts the sky camera at local (0, 0.5,
    // 3).
    skyBoxCam->transform()->SetLocalPosition(cameraPlace * _parallaxScaling);
}

}  // namespace game
