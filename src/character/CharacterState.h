#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace game {

// Busy: swipes are not sampled and nothing is detected.
enum class CharacterState : std::int32_t { Normal = 0, Trick = 1, Busy = 2 };

}  // namespace game

DESCRIBE_ENUM(game::CharacterState, {"Normal", 0}, {"Trick", 1}, {"Busy", 2});
