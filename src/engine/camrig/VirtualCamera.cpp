/*
 * Keeps the list of enabled virtual cameras and moves a camera toward its follow target before
 * turning it toward its look-at target. Enabling a camera lists it and arms a snap, so its first
 * update jumps to the wanted place and damping starts from there. UpdateCameraState moves the
 * transform, and Aim then turns it and fills _state, the copy that brains read for output and
 * blending.
 */
#include "engine/camrig/VirtualCamera.h"

#include <algorithm>

#include "engine/camrig/CameraBrain.h"
#include "engine/camrig/CameraRigSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/WithRoom.h"

DESCRIBE_ENUM(engine::FollowBinding, {"World", 0}, {"Target", 1});

namespace engine {

namespace {
std::vector<VirtualCamera*>& Enabled() {
    // Never destroyed: cameras still alive in the world at exit take themselves off it. Room for
    // more than a level switches between, so that a switch never grows it.
    static auto* cameras = new std::vector<VirtualCamera*>(WithRoom<VirtualCamera*>(32));
    return *cameras;
}
std::uint64_t nextActivation = 0;
}  // namespace

float DampingFactor(float dampingSeconds, float deltaTime) {
    // Negated so that NaN damping counts as undamped.
    if (!(dampingSeconds > 0.0f)) return 1.0f;
    if (!(deltaTime > 0.0f)) return 0.0f;
    // 1 − 0.01^(dt/d): after d seconds 99% of the gap is closed, whatever the frame rate.
    return 1.0f - std::pow(0.01f, deltaTime / dampingSeconds);
}

VirtualCamera::VirtualCamera() { ReceiveFrameCalls(false, false, false); }
VirtualCamera::~VirtualCamera() { std::erase(Enabled(), this); }

void VirtualCamera::Describe(Schema<VirtualCamera>& s) {
    s.Field("priority", &VirtualCamera::priority);
    s.Field("follow", &VirtualCamera::follow);
    s.Field("lookAt", &VirtualCamera::lookAt);
    s.Field("followOffset", &VirtualCamera::followOffset);
    s.Field("bindingMode", &VirtualCamera::bindingMode);
    s.Field("damping", &VirtualCamera::damping);
    s.Field("lookAtDamping", &VirtualCamera::lookAtDamping);
    s.Field("lens", &VirtualCamera::lens);
}
REGISTER_COMPONENT(VirtualCamera);

void VirtualCamera::OnEnable() {
    // Counts up across all cameras, so enabling a camera again makes it the newest and lets it win
    // a tie in priority.
    _activationOrder = ++nextActivation;
    _snap = true;
    auto& list = Enabled();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    CameraRigSystem::Get().EnsureAdded();
}

void VirtualCamera::OnDisable() { std::erase(Enabled(), this); }

const std::vector<VirtualCamera*>& VirtualCamera::allCameras() { return Enabled(); }

bool VirtualCamera::isLive() const {
    for (CameraBrain* b : CameraBrain::allBrains())
        if (b->activeVirtualCamera() == this) return true;
    return false;
}

vec3 VirtualCamera::DesiredPosition() const {
    const Transform* target = follow.Get();
    if (!target) return transform()->position();
    if (bindingMode == FollowBinding::Target) return target->position() + target->rotation() * followOffset;
    return target->position() + followOffset;
}

void VirtualCamera::Aim(float deltaTime) {
    Transform* t = transform();
    const Transform* target = lookAt.Get();
    if (target) {
        const vec3 to = target->position() - t->position();
        if (math::Dot(to, to) > 1e-8f) {
            // Read before LookAt overwrites it, as the damped turn starts from here.
            const quat from = t->rotation();
            t->LookAt(target->position());
            if (!_snap && lookAtDamping > 0.0f) {
                const quat wanted = t->rotation();
                // A quaternion and its negative are the same rotation; flipping the sign when the
                // dot product is negative makes Slerp take the shorter way.
                t->SetRotation(math::Slerp(from, math::Dot(from, wanted) < 0 ? -wanted : wanted,
                                          DampingFactor(lookAtDamping, deltaTime)));
            }
        }
    }
    _state.position = t->position();
    _state.rotation = t->rotation();
    _state.fieldOfView = lens.fieldOfView;
    _state.hasLookAt = target != nullptr;
    // Without a target lookAtPoint keeps its last value, so readers have to check hasLookAt first.
    if (target) _state.lookAtPoint = target->position();
}

void VirtualCamera::UpdateCameraState(float deltaTime) {
    Transform* t = transform();
    const vec3 wanted = DesiredPosition();
    if (_snap || !follow) {
        if (follow) t->SetPosition(wanted);
    } else {
        const vec3 current = t->position();
        const vec3 k(DampingFactor(damping.x, deltaTime), DampingFactor(damping.y, deltaTime), DampingFactor(damping.z, deltaTime));
        t->SetPosition(current + (wanted - current) * k);
    }
    Aim(deltaTime);
    // Cleared last, since Aim also reads it to decide whether to damp the turn.
    _snap = false;
}

}  // namespace engine
