/*
 * Acts on the name of its own object: Start hides the target if that name is "Go!", and
 * EnableNextElement passes the step on and then switches its own object off.
 */
#include "presentation/NextCountdownElement.h"

#include "character/CharacterMaster.h"
#include "character/EntityAnimator.h"
#include "engine/core/Reflection.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void NextCountdownElement::Describe(Schema<NextCountdownElement>& s) {
    s.Field("_elementToEnable", &NextCountdownElement::_elementToEnable);
    s.Method("EnableNextElement", &NextCountdownElement::EnableNextElement);
}
REGISTER_BEHAVIOUR(NextCountdownElement);

void NextCountdownElement::Start() {
    if (gameObject()->name == "Go!" && _elementToEnable) _elementToEnable->SetActive(false);
}

void NextCountdownElement::EnableNextElement() {
    const std::string& name = gameObject()->name;
    if (name == "One!" && Game::instance && Game::instance->_player)
        if (EntityAnimator* anim = Game::instance->_player->EntityAnim()) anim->SetAnimationValue("PushOff");
    // For "One!" the test is true and the next object is shown; for "Go!" it is false and the
    // target is hidden.
    if (_elementToEnable) _elementToEnable->SetActive(name != "Go!");
    gameObject()->SetActive(false);
}

}  // namespace game
