#pragma once
// Whether a rider can get through a stretch of slope: the set of places across the track it can
// be at is carried down the slope step by step, widened by how far fair steering reaches and cut
// by every hazard (grown by the rider's half width and the clearance). Ramps lift the rider over
// what lies within their flight. See FairnessFigures for the figures.
#include <string>
#include <vector>

namespace contentcheck {

class FairLine {
public:
    struct Blocker {
        float xMin, xMax, zMin, zMax;  // footprint already grown by rider and clearance
        bool round = false;            // a disc of radius (xMax − xMin) / 2 inside the box
        std::string name;
        bool Covers(float x, float z) const;
    };
    struct Ramp {
        float xMin, xMax, zMin, zMax;  // zMax: where the flight ends
    };
    struct Result {
        bool open = false;
        float blockedAt = 0.0f;         // the first z where no place was left
        std::string blockedBy;          // a hazard at that z
        std::vector<float> exitPlaces;  // reachable x at the end (one per cell)
    };

    FairLine(float trackMin, float trackMax);
    void Add(const Blocker& b) { _blockers.push_back(b); }
    void Add(const Ramp& r) { _ramps.push_back(r); }

    // From x = start at z = zStart to z = zEnd.
    Result Ride(float start, float zStart, float zEnd) const;
    // True when the result reaches some x in [xMin, xMax] at the end.
    static bool Reaches(const Result& r, float xMin, float xMax);

private:
    bool Blocked(float x, float z, const std::vector<const Blocker*>& active, const Blocker** by) const;
    float _min, _max;
    std::vector<Blocker> _blockers;
    std::vector<Ramp> _ramps;
};

}  // namespace contentcheck
