#pragma once
// Evaluates every enabled Animator once per frame, after LateUpdate (System::AfterUpdate), in the
// order they were enabled. The animation service installs it ahead of the camera rig so cameras
// see this frame's pose; an Animator enabled without the service (unit tests) adds it itself.
#include <vector>

#include "engine/core/System.h"

namespace engine {

class Animator;

class AnimationSystem : public System {
public:
    static AnimationSystem& Get();
    void Add(Animator* animator);
    void Remove(Animator* animator);
    void AfterUpdate() override;
    std::size_t count() const;

private:
    std::vector<Animator*> _animators;
    bool _iterating = false;
    bool _holes = false;
};

}  // namespace engine
