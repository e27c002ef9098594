/*
 * Picks a random point in a central band of the safe area.
 */
#include "tricks/Randomisation.h"

#include "engine/core/Random.h"
#include "engine/platform/Screen.h"

namespace game {

using namespace engine;

vec2 Randomisation::GetRandomPos() {
    const Rect safe = Screen::safeArea();
    // A safe area 1000 wide starting at 50 gives a final x from 250 to 850.
    const float x = Random::Range(0.2f * safe.width, 0.8f * safe.width);
    const float y = Random::Range(0.4f * safe.height, 0.7f * safe.height);
    return vec2(safe.x + x, safe.y + y);
}

}  // namespace game
