#include "autopilot/LinePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace autopilot {

namespace {

constexpr float kHitCost = 1000.0f;
constexpr float kCrashReward = 3000.0f;
// A ramp launches a trick, which pays: the bot rides over ramps as it takes coins, only more keenly.
constexpr float kRampReward = 300.0f;
constexpr float kCoinReward = 60.0f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kCloseCost = 60.0f;
constexpr float kSafetyBand = 0.75f;
constexpr float kCruiseWeight = 2.0f;
constexpr float kHoldMargin = 4.0f;
constexpr float kSteerEase = 0.08f;

// The rider's origin height over time, ballistic from (y, vy), never below where it stands.
struct Flight {
    float y = 0, vy = 0, gravity = 9.81f, floor = 0, start = 0;
    float At(float t) const {
        if (t <= start) return std::max(floor, y);
        const float u = t - start;
        return std::max(floor, y + vy * u - 0.5f * gravity * u * u);
    }
};

// How far the rider's touch stays above a thing's top while the thing's span passes under it, the
// top as high as it has risen by then (something rising out of the snow keeps rising).
float Clearance(const Flight& f, float tIn, float tOut, float reachBelow, const Thing& t) {
    // A parabola less a steady rise is still a parabola: nearest at one end of the span.
    const float rise = std::max(0.0f, t.rise);
    return std::min(f.At(tIn) - rise * tIn, f.At(tOut) - rise * tOut) - reachBelow - t.top;
}

}  // namespace

float LinePlanner::CruiseLine(const SlopeSnapshot& s, float playTime) const {
    static constexpr float kLanes[4] = {0.0f, 0.45f, 0.0f, -0.45f};
    const float centre = 0.5f * (s.trackLeft + s.trackRight);
    const float half = std::max(0.0f, 0.5f * (s.trackRight - s.trackLeft) - edgeMargin);
    const int lane = static_cast<int>(std::floor(std::max(0.0f, playTime) / cruiseLaneSeconds)) % 4;
    return centre + kLanes[lane] * half;
}

Plan LinePlanner::Decide(const SlopeSnapshot& s, const RiderAbility& a, float playTime, bool crashing) {
    Plan plan;
    if (!s.hasRider) return plan;
    const float speed = std::max(s.closingSpeed, 1.0f);
    const float horizon = std::max(1.0f, s.lookahead) / speed;
    const float x0 = s.rider.x + s.velocity.x * inputLag;
    // Sideways speed at full steering, with room both ways for what the bot has not learnt
    // exactly: a line must clear a hazard however fast or slow the rider turns out to slide.
    const float slow = std::max(0.1f, a.sideways * contentcheck::FairnessFigures::steerShare), fast = std::max({0.2f, a.sideways, a.lateralRatioMax * speed}) * 1.25f;
    // The fast rider also answers sooner: a line that swings across a hazard's side must not
    // count as clear just because the answer was expected late.
    auto lineAt = [&](float target, float t, float sideways) {
        // The slow rider also eases into its line as the steering lets go near it.
        const float lag = sideways == fast ? kFrame : inputLag + kSteerEase;
        const float m = sideways * std::max(0.0f, t - lag);
        return x0 + std::clamp(target - x0, -m, m);
    };
    const float standY = s.rider.y - s.height;
    const Flight ballistic{s.rider.y, s.velocity.y, s.gravity, standY, 0.0f};
    const bool airborne = !s.grounded;

    const float left = s.trackLeft + edgeMargin, right = std::max(left, s.trackRight - edgeMargin);
    const float cruise = std::clamp(CruiseLine(s, playTime), left, right);
    if (!_hasLast) _lastTarget = cruise;
    const float last = std::clamp(_lastTarget, std::min(left, x0), std::max(right, x0));

    // The cost of riding towards `target`; `firstHit` is the nearest hazard met on the way.
    auto costOf = [&](float target, const Thing*& firstHit) {
        float cost = kCruiseWeight * std::fabs(target - cruise) + 0.2f * std::fabs(target - x0);
        firstHit = nullptr;
        for (const Thing& t : s.things) {
            const float closing = std::max(t.closing, 1.0f);
            const float tIn = std::max(0.0f, t.zNear - reachAlong) / closing, tOut = (t.zFar + reachAlong) / closing;
            if (tOut < 0.0f) continue;
            // The line only moves one way, so its ends bound where it is in between.
            const float xs[4] = {lineAt(target, tIn, slow), lineAt(target, tOut, slow), lineAt(target, tIn, fast), lineAt(target, tOut, fast)};
            const float lo = *std::min_element(xs, xs + 4), hi = *std::max_element(xs, xs + 4);
            // Where the thing will be while the rider passes it.
            // A sliding thing also anywhere it has been seen to slide (it turns where it cannot be
            // seen); one just revealed and not yet measured, anywhere across.
            const float tMin = std::min({t.xMin + t.vx * tIn, t.xMin + t.vx * tOut, t.sweeps ? t.sweepMin : t.xMin});
            const float tMax = std::max({t.xMax + t.vx * tIn, t.xMax + t.vx * tOut, t.sweeps ? t.sweepMax : t.xMax});
            const float gap = std::max(tMin - hi, lo - tMax);  // < 0: the line crosses its box
            const float nearness = 1.0f - std::clamp(tIn / horizon, 0.0f, 1.0f);
            switch (t.kind) {
                case ThingKind::Hazard: {
                    if (gap > reach + kSafetyBand) break;
                    if (airborne && Clearance(ballistic, tIn, tOut, reachBelow, t) > 0.0f) break;
                    if (crashing) {
                        if (gap <= reach) cost -= kCrashReward * (0.5f + 0.5f * nearness);
                    } else if (gap <= reach) {
                        // One near hit outweighs any number of far ones: those can still be avoided.
                        // A line that only grazes the reach beats one that runs through the box:
                        // when every line is shut, the bot leans away from what it would hit.
                        const float depth = std::min(reach - gap, 4.0f);
                        cost += kHitCost * (1.0f + 20.0f * nearness * nearness) * (1.0f + depth);
                        if (!firstHit) firstHit = &t;
                    } else {
                        // Passing close is allowed but not liked: choices do not flip at the edge.
                        cost += kCloseCost * (1.0f - (gap - reach) / kSafetyBand);
                    }
                    break;
                }
                case ThingKind::Ramp:
                    if (!crashing && gap <= reach) cost -= kRampReward * (0.5f + 0.5f * nearness);
                    break;
                case ThingKind::Coin:
                    if (!crashing && gap <= collectReach) cost -= kCoinReward * (0.5f + 0.5f * nearness);
                    break;
            }
        }
        return cost;
    };

    float bestCost = std::numeric_limits<float>::infinity();
    float bestTarget = last;
    const Thing* bestHit = nullptr;
    const int lines = static_cast<int>(std::floor((right - left) / lineStep)) + 1;
    for (int i = 0; i <= lines + 1; ++i) {
        // The grid, then the line the rider is on now and the cruising line.
        // The rider's own line even where the survey puts it beyond the edges: it is riding there.
        const float target = i < lines ? left + i * lineStep : i == lines ? x0 : cruise;
        const Thing* hit = nullptr;
        const float cost = costOf(target, hit);
        if (cost < bestCost) {
            bestCost = cost;
            bestTarget = target;
            bestHit = hit;
        }
    }
    // Hold the line already chosen unless another is clearly better.
    const Thing* lastHit = nullptr;
    if (_hasLast && costOf(last, lastHit) <= bestCost + kHoldMargin) {
        bestTarget = last;
        bestHit = lastHit;
    }
    _hasLast = true;
    _lastTarget = bestTarget;
    plan.targetX = bestTarget;
    plan.blocked = bestHit != nullptr;
    if (bestHit) plan.hit = *bestHit;

    // Steering: full until the line is less than kSteerEase seconds away, then in proportion, so the
    // rider slides as fast as the lines were judged by and settles without swinging past.
    const float fullSideways = std::max(0.1f, a.sideways);
    const float error = bestTarget - x0;
    plan.steer = std::fabs(error) < 0.05f ? 0.0f : std::clamp(error / (kSteerEase * fullSideways), -1.0f, 1.0f);

    if (crashing || !s.grounded) return plan;
    auto jumpFlight = [&](float delay) { return Flight{standY, a.jumpSpeed, s.gravity, standY, inputLag + delay}; };
    if (bestHit) {
        // Jump at the moment that clears the hazard by the most: now, unless a frame later is better.
        const float closing = std::max(bestHit->closing, 1.0f);
        const float tIn = std::max(0.0f, bestHit->zNear - reachAlong) / closing, tOut = (bestHit->zFar + reachAlong) / closing;
        const float now = Clearance(jumpFlight(0.0f), tIn, tOut, reachBelow, *bestHit);
        const float later = Clearance(jumpFlight(kFrame), tIn, tOut, reachBelow, *bestHit);
        plan.jump = now > 0.0f && later <= now;
        return plan;
    }
    if (playTime >= _nextExerciseJump) {
        // Only where the whole flight and landing are clear of hazards and ramps.
        const float flightDistance = speed * (inputLag + 2.0f * a.jumpSpeed / std::max(s.gravity, 0.1f)) + 8.0f;
        bool clear = true;
        for (const Thing& t : s.things)
            if (t.kind != ThingKind::Coin && t.zNear < flightDistance) clear = false;
        if (clear) {
            plan.jump = true;
            _nextExerciseJump = playTime + exerciseJumpSeconds;
        } else {
            _nextExerciseJump = playTime + 1.0f;
        }
    }
    return plan;
}

}  // namespace autopilot
