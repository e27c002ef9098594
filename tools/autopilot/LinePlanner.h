#pragma once
// The bot's decisions, as a pure function of what it sees: the line across the slope to ride (a
// target x), the steering value that gets the rider there, and whether to jump now.
//
// Candidate lines are a grid across the track. Each is ridden in thought: the rider slides towards
// it as fast as full steering moves it (learnt from watching the rider), and every thing ahead whose
// box the line passes within reach of adds to its cost: a hazard a great deal (nearer is worse), a
// ramp some, a coin takes some away. Changing line and leaving the line already chosen cost a little,
// so the choice holds steady. A hazard no line avoids is jumped when a jump started now clears it
// best. With nothing ahead the bot changes lane every few seconds and jumps now and then, so that
// long runs exercise steering and jumping everywhere. Told to crash, it seeks hazards instead.
#include "contentcheck/FairnessFigures.h"
#include "autopilot/SlopeView.h"

namespace autopilot {

// What the bot has learnt of the rider by watching it.
struct RiderAbility {
    // Sideways speed at full steering, units per second; it need not follow the slope's speed
    // (a speed boost leaves steering as it was).
    float sideways = 5.0f;
    // The most the sideways speed has been seen to be per unit of the slope's closing speed:
    // steering can get faster at once (a speed boost ends), so lines that might swing into a
    // hazard are judged with this too.
    float lateralRatioMax = 0.5f;
    // Upward speed a jump starts with.
    float jumpSpeed = 6.0f;
};

struct Plan {
    float targetX = 0.0f;
    float steer = 0.0f;  // the slider's value, −1 … 1
    bool jump = false;
    bool blocked = false;  // every line meets a hazard
    Thing hit;             // the nearest hazard on the chosen line, when blocked
};

class LinePlanner {
public:
    // How near the rider's centre may pass a hazard's side (the fair line's figures: half the
    // rider's width and the clearance), and its box's ends along the slope.
    float reach = contentcheck::FairnessFigures::riderHalfWidth + contentcheck::FairnessFigures::clearance;
    float reachAlong = 1.0f;
    // How near it must pass a coin's box to take it.
    float collectReach = 0.9f;
    // How far below the rider's origin its touch reaches, with room to spare.
    float reachBelow = 0.85f;
    float edgeMargin = 0.7f;
    float lineStep = 0.5f;
    // Seconds between a decision and the body answering (input routing, a frame or two of gesture).
    float inputLag = 0.07f;
    float cruiseLaneSeconds = 3.0f;
    float exerciseJumpSeconds = 9.0f;

    // `playTime`: seconds of play since the level started; `crashing`: seek hazards.
    Plan Decide(const SlopeSnapshot& s, const RiderAbility& a, float playTime, bool crashing);

private:
    bool _hasLast = false;
    float _lastTarget = 0.0f;
    float _nextExerciseJump = 4.0f;

    float CruiseLine(const SlopeSnapshot& s, float playTime) const;
};

}  // namespace autopilot
