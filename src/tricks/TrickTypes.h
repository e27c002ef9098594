#pragma once
// Which mini-game a trick ramp asks for. A value other than Random picks entry value − 1 of the
// controller's segment list, so the list holds button mashing, ordered buttons and rhythm first;
// any later entries (the swipe trick) come only from the random choice.
#include <cstdint>

#include "engine/core/Reflection.h"

namespace game {

enum class TrickTypes : std::int32_t { Random = 0, ButtonMashing = 1, OrderedButtons = 2, Rhythm = 3 };

}  // namespace game

DESCRIBE_ENUM(game::TrickTypes, {"Random", 0}, {"ButtonMashing", 1}, {"OrderedButtons", 2}, {"Rhythm", 3});
