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
    // Room for twice the animators enabled now: pooled pieces with animators come and go in play.
    void KeepRoom() override { _animators.reserve(2 * _animators.size() + 16); }
    std::size_t count() const;

private:
    std::vector<Animator*> _animators;
    bool _iterating = false;
    bool _holes = false;
};

}  // namespace engine
