#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

AnimationSystem& AnimationSystem::Get() {
    // Never destroyed: animators still alive in the world at exit unregister themselves after
    // function statics made later than the world are gone.
    static AnimationSystem* system = new AnimationSystem();
    return *system;
}

void AnimationSystem::Add(Animator* animator) {
    World::Get().AddSystem(this);
    if (std::find(_animators.begin(), _animators.end(), animator) == _animators.end()) _animators.push_back(animator);
}

void AnimationSystem::Remove(Animator* animator) {
    auto it = std::find(_animators.begin(), _animators.end(), animator);
    if (it == _animators.end()) return;
    // Hooks may disable animators while the list is walked; holes are closed afterwards.
    if (_iterating) {
        *it = nullptr;
        _holes = true;
    } else {
        _animators.erase(it);
    }
}

std::size_t AnimationSystem::count() const {
    return static_cast<std::size_t>(std::count_if(_animators.begin(), _animators.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::AfterUpdate() {
    _iterating = true;
    for (std::size_t i = 0; i < _animators.size(); ++i)
        if (Animator* a = _animators[i]) a->Evaluate(Time::deltaTime);
    _iterating = false;
    if (_holes) {
        std::erase(_animators, nullptr);
        _holes = false;
    }
}

// Installed before the camera rig (order 610): cameras that look at a joint see this frame's pose.
REGISTER_SERVICE(animation, "animation", 600,
                 [](const ServiceContext&) { World::Get().AddSystem(&AnimationSystem::Get()); },
                 [] { World::Get().RemoveSystem(&AnimationSystem::Get()); });

}  // namespace engine
