/*
 * Decides whether a stretch of slope can be ridden by carrying a row of reachable cells across the
 * track down the slope. Ride marks the start cell, and at each step a cell stays reachable if it
 * or a neighbour was reachable before and Blocked finds nothing there. An empty row ends the ride
 * with the place and a hazard's name; otherwise the last row gives the exit places that Reaches
 * tests.
 */
#include "contentcheck/FairLine.h"

#include <algorithm>
#include <cmath>

#include "contentcheck/FairnessFigures.h"

namespace contentcheck {

namespace {
// One step down the slope; a cell is the sideways distance fair steering covers in one step, so
// that each step widens the reachable set by exactly one cell either way.
constexpr float kStepZ = 0.2f;
// 0.7 × 0.8 × 0.2 gives cells 0.112 wide.
constexpr float kCell = FairnessFigures::fairSlope * kStepZ;
}  // namespace

bool FairLine::Blocker::Covers(float x, float z) const {
    if (x < xMin || x > xMax || z < zMin || z > zMax) return false;
    if (!round) return true;
    const float r = 0.5f * (xMax - xMin);
    const float dx = x - 0.5f * (xMin + xMax), dz = z - 0.5f * (zMin + zMax);
    return dx * dx + dz * dz <= r * r;
}

FairLine::FairLine(float trackMin, float trackMax) : _min(trackMin), _max(std::max(trackMin, trackMax)) {}

// Ramps are asked first, so within a flight nothing blocks, barriers included. The by pointer is
// written only when something does.
bool FairLine::Blocked(float x, float z, const std::vector<const Blocker*>& active, const Blocker** by) const {
    for (const Ramp& r : _ramps)
        if (x >= r.xMin && x <= r.xMax && z >= r.zMin && z <= r.zMax) return false;
    for (const Blocker* b : active)
        if (b->Covers(x, z)) {
            if (by) *by = b;
            return true;
        }
    return false;
}

FairLine::Result FairLine::Ride(float start, float zStart, float zEnd) const {
    // A track from -6.5 to 6.5 gives 117 cells, the last at about 6.49. A start off the track is
    // clamped to the nearest edge cell.
    const int cells = std::max(1, int(std::floor((_max - _min) / kCell)) + 1);
    auto xOf = [&](int i) { return _min + float(i) * kCell; };
    std::vector<char> reach(std::size_t(cells), 0), next(std::size_t(cells), 0);
    const int first = std::clamp(int(std::lround((start - _min) / kCell)), 0, cells - 1);
    // Hazards in play at the current z, swept down the slope in order of where they begin.
    std::vector<const Blocker*> order, active;
    for (const Blocker& b : _blockers) order.push_back(&b);
    // Sorting by zMin lets each blocker enter the active list once and leave once passed; this
    // relies on z never going back.
    std::sort(order.begin(), order.end(), [](const Blocker* a, const Blocker* b) { return a->zMin < b->zMin; });
    std::size_t nextIn = 0;
    auto advance = [&](float z) {
        while (nextIn < order.size() && order[nextIn]->zMin <= z) active.push_back(order[nextIn++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Blocker* b) { return b->zMax < z; }), active.end());
    };
    advance(zStart);
    Result result;
    if (Blocked(xOf(first), zStart, active, nullptr)) {
        result.blockedAt = zStart;
        return result;
    }
    reach[std::size_t(first)] = 1;
    // The small margin keeps rounding in the repeated sum from dropping the final step.
    for (float z = zStart + kStepZ; z <= zEnd + 1e-4f; z += kStepZ) {
        advance(z);
        bool any = false;
        const Blocker* by = nullptr;
        for (int i = 0; i < cells; ++i) {
            // Reads only the previous row and writes to next; a shared row would let the rider
            // cross many cells in one step.
            const bool from = reach[std::size_t(i)] || (i > 0 && reach[std::size_t(i - 1)]) || (i + 1 < cells && reach[std::size_t(i + 1)]);
            const bool ok = from && !Blocked(xOf(i), z, active, &by);
            next[std::size_t(i)] = ok ? 1 : 0;
            any = any || ok;
        }
        reach.swap(next);
        if (!any) {
            result.blockedAt = z;
            result.blockedBy = by ? by->name : "";
            return result;
        }
    }
    result.open = true;
    for (int i = 0; i < cells; ++i)
        if (reach[std::size_t(i)]) result.exitPlaces.push_back(xOf(i));
    return result;
}

// A blocked ride has no exit places, so it reaches nothing.
bool FairLine::Reaches(const Result& r, float xMin, float xMax) {
    return std::any_of(r.exitPlaces.begin(), r.exitPlaces.end(), [&](float x) { return x >= xMin && x <= xMax; });
}

}  // namespace contentcheck
