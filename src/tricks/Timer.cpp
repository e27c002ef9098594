/*
 * Adds the caller's time step until endTime is reached; the last step may overshoot it.
 */
#include "tricks/Timer.h"

namespace game {

void Timer::UpdateTimer(float deltaTime) {
    if (_currentTime < endTime) _currentTime += deltaTime;
}

}  // namespace game
