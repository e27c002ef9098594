#pragma once
// Keeps its object at the main camera's place plus an offset in the camera's heading, after the
// camera has moved each frame: weather (a snowfall) that surrounds the view wherever it goes.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
}

namespace game {

class FollowMainCamera : public engine::Behaviour {
public:
    static void Describe(engine::Schema<FollowMainCamera>& s);

    engine::vec3 _offset{0.0f, 4.0f, 14.0f};  // ahead of and above the camera

    void LateUpdate() override;
};

}  // namespace game
