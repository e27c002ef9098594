#pragma once
// The figures that decide what a fair line is. The content checker proves every level and segment
// against them, and the autopilot plays by the same ones, so a slope the checker passes is a slope
// the bot is expected to ride.
namespace contentcheck {

struct FairnessFigures {
    // Half the rider's width: the radius of its capsule.
    static constexpr float riderHalfWidth = 0.35f;
    // Room a fair line keeps between the rider's side and a hazard's edge: the rider's touch
    // spheres reach past its body, and a line must not need a perfect graze.
    static constexpr float clearance = 0.9f;
    // Sideways speed at full steering per unit of level speed (the run sets 0.7 × level speed).
    static constexpr float steerRatio = 0.7f;
    // The share of full steering a fair line may ask for: a player is not on the stop all the time.
    static constexpr float steerShare = 0.8f;
    // The fastest the level goes (LevelMover's ceiling), where steering and reaction are judged.
    static constexpr float topLevelSpeed = 20.0f;
    // Seconds between seeing something and steering away from it.
    static constexpr float reactionSeconds = 0.4f;
    // Distance covered before steering starts: what appears suddenly must appear at least this far ahead.
    static constexpr float reactionDistance = topLevelSpeed * reactionSeconds;
    // Sideways distance gained per unit of slope at the fair share of steering (independent of the
    // level speed, since steering scales with it).
    static constexpr float fairSlope = steerRatio * steerShare;
    // How far beyond a ramp's far end a rider launched by it stays above the slope.
    static constexpr float rampFlight = 8.0f;
    // The track of an endless segment, between the generator's barriers.
    static constexpr float segmentTrackHalfWidth = 6.5f;
    // Lanes a segment's entry and exit name: left below −laneEdge, right above +laneEdge.
    static constexpr float laneEdge = 1.5f;
};

}  // namespace contentcheck
