#pragma once
// Learns what the rider can do by watching it: how fast full steering moves it sideways (relative
// to the slope's speed) and how fast a jump sends it up. The bot needs no game constants, so it
// keeps working when content or tuning changes.
#include "autopilot/LinePlanner.h"
#include "autopilot/SlopeView.h"

namespace autopilot {

class RiderModel {
public:
    const RiderAbility& ability() const { return _ability; }

    // `steer`: the slider value the finger holds this frame, 0 when the finger is elsewhere.
    void Observe(const SlopeSnapshot& s, float steer);
    // A jump gesture went out: the next rise is its answer.
    void ExpectJump() { _jumpWatchFrames = 20; }

private:
    RiderAbility _ability;
    // The held steering values of the last frames, newest first: the body answers a slider move
    // two frames later (the motor takes the value in one frame's update, the next frame's physics
    // steps use it).
    float _steerHistory[3] = {0, 0, 0};
    int _jumpWatchFrames = 0;
    float _jumpPeak = 0.0f;
};

}  // namespace autopilot
