/*
 * Stores the reported steering value for the motor to read, or zero when no drag is in progress.
 */
#include "character/CharacterInput.h"

#include "character/SwipeControls.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void CharacterInput::Describe(Schema<CharacterInput>& s) { s.Method("UpdateHorizontal", &CharacterInput::UpdateHorizontal); }
REGISTER_BEHAVIOUR(CharacterInput);

void CharacterInput::UpdateHorizontal(float value) { Horizontal = SwipeControls::isDragging ? value : 0.0f; }

}  // namespace game
