/*
 * Keeps the list of enabled cameras and converts points between world and screen. OnEnable and
 * OnDisable maintain one shared list, ordered by depth, which main and allCameras read.
 * WorldToScreenPoint goes through the view and projection matrices, while ScreenToWorldPoint
 * undoes this directly from the field of view, so a change to one path must be matched in the
 * other.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/GlmInterop.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Screen.h"

DESCRIBE_ENUM(engine::CameraClearFlags, {"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4});

namespace engine {

namespace {
std::vector<Camera*>& Cameras() {
    static auto* cameras = new std::vector<Camera*>();  // never destroyed, as objects may outlive statics at exit
    return *cameras;
}
}  // namespace

Event<Camera*> Camera::endCameraRendering;

Camera::Camera() { ReceiveFrameCalls(false, false, false); }

void Camera::Describe(Schema<Camera>& s) {
    s.Field("fieldOfView", &Camera::fieldOfView);
    s.Field("nearClipPlane", &Camera::nearClipPlane);
    s.Field("farClipPlane", &Camera::farClipPlane);
    s.Field("cullingMask", &Camera::cullingMask);
    s.Field("clearFlags", &Camera::clearFlags);
    s.Field("backgroundColor", &Camera::backgroundColor);
    s.Field("depth", &Camera::depth);
    s.Field("isMain", &Camera::isMain);
    s.Field("useFog", &Camera::useFog);
}
REGISTER_COMPONENT(Camera);

void Camera::OnEnable() {
    auto& list = Cameras();
    list.push_back(this);
    // Stable, so cameras of equal depth keep the order in which they were enabled.
    std::stable_sort(list.begin(), list.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void Camera::OnDisable() {
    auto& list = Cameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<Camera*>& Camera::allCameras() { return Cameras(); }

Camera* Camera::main() {
    for (Camera* c : Cameras())
        if (c->isMain) return c;
    // With none marked, the front of the sorted list is taken; with no enabled camera the result
    // is null.
    return Cameras().empty() ? nullptr : Cameras().front();
}

float Camera::aspect() const { return Screen::height() > 0 ? float(Screen::width()) / float(Screen::height()) : 1.0f; }

mat4 Camera::projectionMatrix() const {
    return FromGlm(glm::perspective(math::Radians(fieldOfView), aspect(), nearClipPlane, farClipPlane));
}

mat4 Camera::worldToCameraMatrix() const {
    // Camera space is GL's (looking down −z, x right): flip z of our left-handed world.
    const Transform* t = transform();
    // Scale is left out, so a scaled parent cannot distort the view. For an unrotated camera at
    // the origin, the point (0, 0, 5) becomes (0, 0, −5) in camera space.
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), ToGlm(t->position())) * glm::mat4_cast(ToGlm(t->rotation()));
    return FromGlm(glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(cameraToWorld));
}

vec3 Camera::WorldToScreenPoint(vec3 world) const {
    const vec4 view = worldToCameraMatrix() * vec4(world, 1.0f);
    const vec4 clip = projectionMatrix() * view;
    // clip.w is zero in the plane through the camera itself, where the division has no answer.
    if (std::fabs(clip.w) < 1e-6f) return {0, 0, -view.z};
    const vec3 ndc = vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * float(Screen::width()), (ndc.y * 0.5f + 0.5f) * float(Screen::height()), -view.z};
}

vec3 Camera::ScreenToWorldPoint(vec3 screen) const {
    // screen.z is the distance in front of the camera, as WorldToScreenPoint gives it.
    const float ndcX = screen.x / float(Screen::width()) * 2.0f - 1.0f;
    const float ndcY = screen.y / float(Screen::height()) * 2.0f - 1.0f;
    // Half the view's height at distance 1: about 0.577 for 60 degrees, so 10 units ahead the top
    // edge is 5.77 above the centre.
    const float tanHalf = std::tan(math::Radians(fieldOfView) * 0.5f);
    const vec3 local(ndcX * tanHalf * aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z);
    // The view matrix leaves scale out, so it is divided out here before the transform applies it.
    return transform()->TransformPoint(local / transform()->lossyScale());
}

}  // namespace engine
