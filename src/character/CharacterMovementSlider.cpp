/*
 * Finds the player's input at the start, or on release if it was still missing then, and stops the
 * steering when the pointer lifts.
 */
#include "character/CharacterMovementSlider.h"

#include "character/CharacterInput.h"
#include "character/CharacterMaster.h"
#include "character/SwipeControls.h"
#include "engine/core/Reflection.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void CharacterMovementSlider::Describe(Schema<CharacterMovementSlider>& s) { s.Base<Slider>(); }
REGISTER_BEHAVIOUR(CharacterMovementSlider);

void CharacterMovementSlider::Start() {
    Slider::Start();
    if (Game::instance && Game::instance->_player) _input = Game::instance->_player->CharacterInput();
}

void CharacterMovementSlider::OnPointerUp(const PointerEventData& e) {
    // The base goes first, so a value it may report during release is overwritten by the zero
    // below.
    Slider::OnPointerUp(e);
    if (!_input && Game::instance && Game::instance->_player) _input = Game::instance->_player->CharacterInput();
    if (_input) _input->Horizontal = 0.0f;
    // Later slider changes store zero until a new drag begins.
    SwipeControls::isDragging = false;
}

}  // namespace game
