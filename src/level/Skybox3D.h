#pragma once
// The parallax sky: on the sky camera, which draws a miniature far-away scene (mountains, clouds)
// before the main camera draws the world over it. After every camera's draw the sky camera takes the
// main camera's field of view and rotation, and moves a small fraction (_parallaxScaling) of the main
// camera's movement, so the distant scene turns with the view and barely shifts.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Camera;
}

namespace game {

class Skybox3D : public engine::Behaviour {
public:
    static void Describe(engine::Schema<Skybox3D>& s);

    engine::Ref<engine::Camera> mainCam;
    float _parallaxScaling = 0.01f;
    engine::Ref<engine::Camera> skyBoxCam;
    engine::vec3 cameraPlace{0.0f};

    // Follows the main camera; public so a post-render of the sky camera can run it too.
    void UpdateSkyCamera();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::uint64_t _subscription = 0;
    void Unsubscribe();
};

}  // namespace game
