#pragma once
// State hook that sets an integer parameter of the animator when it enters, stays in or leaves the
// state it is attached to, as its three flags choose.
#include <cstdint>
#include <string>

#include "engine/anim/StateMachineBehaviour.h"

namespace engine {

class ChangeAnimationInt : public StateMachineBehaviour {
public:
    static void Describe(Schema<ChangeAnimationInt>& s);

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layerIndex) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layerIndex) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layerIndex) override;

    const std::string& animationIntName() const { return _animationIntName; }
    std::int32_t newAnimationIntValue() const { return _newAnimationIntValue; }

private:
    std::string _animationIntName;  // exact and case-sensitive
    std::int32_t _newAnimationIntValue = 0;
    bool _changeOnEnter = false;
    bool _changeOnUpdate = false;
    bool _changeOnExit = false;
};

}  // namespace engine
