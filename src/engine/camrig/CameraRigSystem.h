#pragma once
// Once a frame after LateUpdate: every enabled virtual camera moves, then every brain resolves.
#include "engine/core/System.h"

namespace engine {

class CameraRigSystem : public System {
public:
    static CameraRigSystem& Get();
    void EnsureAdded();
    void AfterUpdate() override;
};

}  // namespace engine
