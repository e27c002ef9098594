#pragma once
// What the bot sees of the slope, read from the scene each frame: where the rider is and how high
// above the ground, the track's edges, how fast the slope comes at the rider, and what lies ahead on
// the "Interactable" and "Obstacles" layers (found by a physics overlap query, classified by the
// behaviours on each collider's object). All positions along the slope are relative to the rider.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
class Rigidbody;
}

namespace autopilot {

enum class ThingKind { Hazard, Coin, Ramp };

// Something ahead, as an axis-aligned box: x across the slope (world), z along it relative to the
// rider (positive: ahead), top in world y.
struct Thing {
    ThingKind kind = ThingKind::Hazard;
    float xMin = 0, xMax = 0;
    float zNear = 0, zFar = 0;
    float top = 0;
    // Its own motion, once it has been watched for a moment: sideways (world x per second) and how
    // fast it comes nearer (the slope's closing speed for anything that does not move itself).
    float vx = 0;
    float closing = 0;
    // How fast its top goes up, once watched (something rising out of the snow): a flight or a
    // jump over it is judged against where its top will be, not where it is.
    float rise = 0;
    // The stretch across the slope it has been seen to cover while watched: a thing sliding from
    // side to side turns at ends the bot cannot see, so all of it counts as in the way.
    // Something that appeared in plain view (a moving obstacle revealed) and whose motion is not
    // measured yet may be anywhere across the track.
    float sweepMin = 0, sweepMax = 0;
    bool sweeps = false;
};

struct SlopeSnapshot {
    bool hasRider = false;
    engine::vec3 rider{0.0f};
    engine::vec3 velocity{0.0f};  // the rider's body
    float height = 0.0f;          // of the rider's origin above where it stands on the ground
    bool grounded = false;
    float gravity = 9.81f;        // downwards, positive
    float trackLeft = -6.0f, trackRight = 6.0f;
    float closingSpeed = 10.0f;   // how fast what lies ahead comes nearer, units per second
    bool speedMeasured = false;   // closingSpeed comes from things seen moving within the last second
    float lookahead = 45.0f;      // how far ahead things were looked for
    std::vector<Thing> things;    // nearest first
};

class SlopeView {
public:
    // How far ahead the bot looks, in world units.
    float lookahead = 45.0f;

    // Reads this frame's scene.
    const SlopeSnapshot& Look();
    const SlopeSnapshot& last() const { return _snap; }
    // Forgets the rider and what was tracked (a new scene).
    void Reset();

private:
    // A collider followed while it is in view, and its motion over the last quarter second or so.
    struct Tracked {
        engine::Ref<engine::Collider> collider;
        float refX = 0.0f, refZ = 0.0f, refTop = 0.0f;
        double refTime = 0.0;
        float vx = 0.0f, closing = 0.0f, rise = 0.0f;
        bool moving = false;  // vx, closing and rise are measured
        float seenMin = 0.0f, seenMax = 0.0f;  // of its box across the slope, since first seen
        bool appearedInView = false;           // first seen well inside the looked-at stretch
    };
    SlopeSnapshot _snap;
    engine::Ref<engine::GameObject> _rider;
    engine::Ref<engine::Rigidbody> _body;
    float _standHeight = -1.0f;  // rider to ground while standing, learnt before the start
    int _groundMask = 0, _barrierMask = 0, _thingMask = 0, _obstacleLayer = -1;
    long _nextRiderSearch = 0;
    long _nextTrackSurvey = 0;
    std::vector<Tracked> _tracked, _trackedNext;
    std::vector<float> _speedSamples;
    std::vector<std::size_t> _thingTracks;  // per thing: 1 + its index in _tracked when moving, else 0
    std::vector<engine::Collider*> _overlaps;

    bool FindRider();
    void SurveyTrack();
    void ReadRider();
    void ReadThings();
    double _lastMeasured = -1e9;
};

}  // namespace autopilot
