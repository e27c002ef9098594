/*
 * Passes named parameter values on to an animator that is looked up once and then kept. Without
 * one, the setters do nothing and the integer query answers 0.
 */
#include "character/EntityAnimator.h"

#include "engine/anim/Animator.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

// An overloaded name has no single address to register, so the one-argument form goes through
// Trigger.
void EntityAnimator::Describe(Schema<EntityAnimator>& s) { s.Method("SetAnimationValue", &EntityAnimator::Trigger); }
REGISTER_BEHAVIOUR(EntityAnimator);

void EntityAnimator::Start() {
    // Drops an earlier lookup, so an animator added since then is found.
    _looked = false;
    animator();
}

Animator* EntityAnimator::animator() {
    if (!_looked) {
        // Set even when the search fails, so a missing animator is not searched for on every call.
        _looked = true;
        _animator = GetComponent<Animator>();
        if (!_animator) _animator = GetComponentInChildren<Animator>(true);
    }
    return _animator.Get();
}

void EntityAnimator::SetAnimationValue(const std::string& animationName) {
    if (Animator* a = animator()) a->SetTrigger(animationName);
}
void EntityAnimator::SetAnimationValue(const std::string& animationName, bool value) {
    if (Animator* a = animator()) a->SetBool(animationName, value);
}
void EntityAnimator::SetAnimationValue(const std::string& animationName, float value) {
    if (Animator* a = animator()) a->SetFloat(animationName, value);
}
void EntityAnimator::SetAnimationValue(const std::string& animationName, int value) {
    if (Animator* a = animator()) a->SetInteger(animationName, value);
}
int EntityAnimator::GetAnimationInt(const std::string& animationName) {
    Animator* a = animator();
    return a ? a->GetInteger(animationName) : 0;
}

}  // namespace game
