/*
 * Writes one fixed integer into a named animator parameter from the enter, update and exit hooks,
 * each behind its own flag. The flags start false, so a hook with none of them set changes
 * nothing.
 */
#include "engine/anim/ChangeAnimationInt.h"

#include "engine/anim/Animator.h"

namespace engine {

void ChangeAnimationInt::Describe(Schema<ChangeAnimationInt>& s) {
    s.Field("_animationIntName", &ChangeAnimationInt::_animationIntName);
    s.Field("_newAnimationIntValue", &ChangeAnimationInt::_newAnimationIntValue);
    s.Field("_changeOnEnter", &ChangeAnimationInt::_changeOnEnter);
    s.Field("_changeOnUpdate", &ChangeAnimationInt::_changeOnUpdate);
    s.Field("_changeOnExit", &ChangeAnimationInt::_changeOnExit);
}

void ChangeAnimationInt::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    if (_changeOnEnter) animator.SetInteger(_animationIntName, _newAnimationIntValue);
}

void ChangeAnimationInt::OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) {
    // Written again on each update, so a value the game sets meanwhile is overwritten while this
    // hook keeps running.
    if (_changeOnUpdate) animator.SetInteger(_animationIntName, _newAnimationIntValue);
}

void ChangeAnimationInt::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
    if (_changeOnExit) animator.SetInteger(_animationIntName, _newAnimationIntValue);
}

}  // namespace engine
