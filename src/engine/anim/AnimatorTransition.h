#pragma once
// A transition between animator states and the parameter conditions that take it.
#include <vector>

namespace engine {

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int destination = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the source state (1 = one full pass)
    float duration = 0.0f;  // seconds of cross-fade; 0 switches at once
    bool canTransitionToSelf = false;  // any-state transitions only
};

}  // namespace engine
