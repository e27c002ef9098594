#pragma once
// Random screen points for the trick mini-games' moving elements: the middle 60 % of the width and
// the band from 40 % to 70 % of the height (from the bottom), both measured inside the device's safe
// area so that nothing drifts under a notch or a rounded corner.
#include "engine/core/Math.h"

namespace game {

class Randomisation {
public:
    // Screen pixels, origin bottom left.
    static engine::vec2 GetRandomPos();
};

}  // namespace game
