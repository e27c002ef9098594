#pragma once
// The bridge through which the rest of the game sets the character's animation parameters by name.
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
class Animator;
}

namespace game {

class EntityAnimator : public engine::Behaviour {
public:
    static void Describe(engine::Schema<EntityAnimator>& s);

    // The first animator on this object or, failing that, among its children (depth first); taken
    // on the first frame, or at the first use before it.
    engine::Animator* animator();

    void SetAnimationValue(const std::string& animationName);
    void SetAnimationValue(const std::string& animationName, bool value);
    void SetAnimationValue(const std::string& animationName, float value);
    void SetAnimationValue(const std::string& animationName, int value);
    int GetAnimationInt(const std::string& animationName);

    void Start() override;

private:
    engine::Ref<engine::Animator> _animator;
    bool _looked = false;
    void Trigger(const std::string& animationName) { SetAnimationValue(animationName); }
};

}  // namespace game
