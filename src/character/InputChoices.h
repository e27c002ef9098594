#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace game {

// The gesture that the scene editor picks to end a slowdown zone or a dialogue.
enum class InputChoices : std::int32_t { SwipeUp = 0, SwipeDown = 1, SwipeLeft = 2, SwipeRight = 3, Dragging = 4 };

}  // namespace game

DESCRIBE_ENUM(game::InputChoices, {"SwipeUp", 0}, {"SwipeDown", 1}, {"SwipeLeft", 2}, {"SwipeRight", 3}, {"Dragging", 4});
