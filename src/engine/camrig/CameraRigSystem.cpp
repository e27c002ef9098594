/*
 * Steps the shared virtual cameras a single time however many brains exist, before a brain reads
 * them, so all brains choose and blend from the same frame's states; with no brain, no camera
 * moves.
 */
#include "engine/camrig/CameraRigSystem.h"

#include "engine/camrig/CameraBrain.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

CameraRigSystem& CameraRigSystem::Get() {
    static CameraRigSystem system;
    return system;
}

void CameraRigSystem::EnsureAdded() { World::Get().AddSystem(this); }

void CameraRigSystem::AfterUpdate() {
    if (CameraBrain::allBrains().empty()) return;
    // Virtual cameras run on scaled time; a brain's ignoreTimeScale changes only the step of its
    // own blend and shake.
    CameraBrain::UpdateVirtualCameras(Time::deltaTime);
    const auto& brains = CameraBrain::allBrains();
    for (std::size_t i = 0; i < brains.size(); ++i) {
        CameraBrain* b = brains[i];
        b->Resolve(b->ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime);
    }
}

// After the animation service (600), so a camera aimed at a joint sees this frame's pose.
REGISTER_SERVICE(camrig, "camera rig", 610, [](const ServiceContext&) { CameraRigSystem::Get().EnsureAdded(); },
                 [] { World::Get().RemoveSystem(&CameraRigSystem::Get()); });

}  // namespace engine
