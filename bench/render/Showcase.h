#pragma once
// A slope of the game's own content, built in code: snow strips, pines, rocks, coins, ramps,
// barriers, power-ups, the rider, the sky scene with its camera, the light and fog. The render
// benchmark draws it; --showcase writes pictures of it.
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Camera;
class Transform;
}

namespace showcase {

struct Scene {
    engine::Camera* main = nullptr;
    engine::Camera* sky = nullptr;
    engine::Transform* rider = nullptr;  // rides along with the camera: its trail and spray show
    int objects = 0;  // renderer-carrying objects placed
};

// Content comes from PD_CONTENT_DIR. `objects` is roughly the number of scenery objects.
Scene Build(int objects, unsigned seed = 7);
// Moves the main camera (and the sky camera with a hundredth of the movement) to follow z.
void Follow(Scene& s, float z);

}  // namespace showcase
