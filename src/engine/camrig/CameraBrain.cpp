#include "engine/camrig/CameraBrain.h"

#include <algorithm>

#include "engine/camrig/CameraRigSystem.h"
#include "engine/camrig/ImpulseSource.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
std::vector<CameraBrain*>& Brains() {
    // Never destroyed: brains still alive in the world at exit take themselves off it.
    static auto* brains = new std::vector<CameraBrain*>();
    return *brains;
}
}  // namespace

CameraBrain::CameraBrain() { ReceiveFrameCalls(false, false, false); }
CameraBrain::~CameraBrain() { std::erase(Brains(), this); }

void CameraBrain::Describe(Schema<CameraBrain>& s) {
    s.Field("defaultBlend", &CameraBrain::defaultBlend);
    s.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}
REGISTER_COMPONENT(CameraBrain);

void CameraBrain::OnEnable() {
    if (std::find(Brains().begin(), Brains().end(), this) == Brains().end()) Brains().push_back(this);
    CameraRigSystem::Get().EnsureAdded();
}

void CameraBrain::OnDisable() { std::erase(Brains(), this); }

const std::vector<CameraBrain*>& CameraBrain::allBrains() { return Brains(); }

VirtualCamera* CameraBrain::ChooseLiveCamera() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : VirtualCamera::allCameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationOrder() > best->activationOrder()))
            best = c;
    }
    return best;
}

void CameraBrain::UpdateVirtualCameras(float deltaTime) {
    // A camera's update enables or disables no camera, so the list stays put while it is walked.
    const auto& cameras = VirtualCamera::allCameras();
    for (std::size_t i = 0; i < cameras.size(); ++i) cameras[i]->UpdateCameraState(deltaTime);
}

void CameraBrain::ManualUpdate(float deltaTime) {
    UpdateVirtualCameras(deltaTime);
    Resolve(deltaTime);
}

float CameraBrain::blendWeight() const { return _blending ? _blend.Weight(_blendElapsed) : 1.0f; }

void CameraBrain::Resolve(float deltaTime) {
    VirtualCamera* live = ChooseLiveCamera();
    if (live != _active.Get()) {
        if (live && _hasOutput && !defaultBlend.IsCut()) {
            // Fade from whatever is on screen: the outgoing camera as it goes on moving, or, when a
            // blend is cut short, the mix shown at this moment.
            _blendFrom = _blending ? Ref<VirtualCamera>() : _active;
            _blendFromState = _output;
            _blend = defaultBlend;
            _blendElapsed = 0.0f;
            _blending = true;
        } else {
            _blending = false;
        }
        _active = Ref<VirtualCamera>(live);
    }
    if (!live) return;  // nothing to show: the camera stays where it was

    CameraState out = live->state();
    if (_blending) {
        _blendElapsed += std::max(deltaTime, 0.0f);
        if (VirtualCamera* from = _blendFrom.Get()) _blendFromState = from->state();
        out = CameraState::Lerp(_blendFromState, out, _blend.Weight(_blendElapsed));
        if (_blendElapsed >= _blend.time) _blending = false;
    }
    _output = out;
    _hasOutput = true;

    vec3 position = out.position;
    quat rotation = out.rotation;
    if (auto* shake = GetComponent<ImpulseSource>()) {
        shake->Advance(deltaTime);
        if (shake->isShaking()) {
            position += rotation * shake->positionOffset();
            rotation = math::Normalize(rotation * math::EulerDegrees(shake->rotationOffset()));
        }
    }
    transform()->SetPositionAndRotation(position, rotation);
    if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = out.fieldOfView;
}

}  // namespace engine
