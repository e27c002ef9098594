/*
 * Each LateUpdate turns _offset into the camera's level heading and puts the object there; without
 * a main camera the object stays where it is.
 */
#include "presentation/FollowMainCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

namespace game {

using namespace engine;

void FollowMainCamera::Describe(Schema<FollowMainCamera>& s) { s.Field("_offset", &FollowMainCamera::_offset); }
REGISTER_BEHAVIOUR(FollowMainCamera);

void FollowMainCamera::LateUpdate() {
    const Camera* camera = Camera::main();
    if (!camera) return;
    const Transform* eye = camera->transform();
    // Heading only: a camera looking down must not push the weather into the ground.
    vec3 forward = eye->forward();
    forward.y = 0.0f;
    // A camera looking straight up or down has almost no level part to normalise, so +Z stands in.
    forward = math::Length(forward) > 1e-4f ? math::Normalize(forward) : vec3(0.0f, 0.0f, 1.0f);
    // A quarter turn of the heading: forward (0, 0, 1) gives right (1, 0, 0).
    const vec3 right(forward.z, 0.0f, -forward.x);
    transform()->SetPosition(eye->position() + right * _offset.x + vec3(0.0f, _offset.y, 0.0f) + forward * _offset.z);
}

}  // namespace game
