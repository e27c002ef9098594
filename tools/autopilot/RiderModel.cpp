#include "autopilot/RiderModel.h"

#include <algorithm>
#include <cmath>

namespace autopilot {

void RiderModel::Observe(const SlopeSnapshot& s, float steer) {
    if (!s.hasRider) return;
    _steerHistory[2] = _steerHistory[1];
    _steerHistory[1] = _steerHistory[0];
    _steerHistory[0] = steer;
    const float held = _steerHistory[2];
    const bool steady = std::fabs(_steerHistory[0] - held) < 0.02f && std::fabs(_steerHistory[1] - held) < 0.02f;
    // Only motion that answers a steady steering counts, measured against a speed seen just now: a
    // touch that has not become a drag yet, or a rider held by a barrier, would teach that steering
    // does nothing.
    const float vx = s.velocity.x;
    const bool clearOfEdges = s.rider.x > s.trackLeft + 0.6f && s.rider.x < s.trackRight - 0.6f;
    if (steady && clearOfEdges && std::fabs(held) >= 0.3f && std::fabs(vx) > 0.05f && (vx > 0.0f) == (held > 0.0f)) {
        const float sample = std::fabs(vx) / std::fabs(held);
        _ability.sideways = std::clamp(_ability.sideways + 0.25f * (sample - _ability.sideways), 0.2f, 200.0f);
        if (s.speedMeasured)
            _ability.lateralRatioMax = std::clamp(std::max(_ability.lateralRatioMax, sample / std::max(s.closingSpeed, 1.0f)), 0.1f, 2.0f);
    }
    if (_jumpWatchFrames > 0) {
        --_jumpWatchFrames;
        _jumpPeak = std::max(_jumpPeak, s.velocity.y);
        // The first frames of the rise show the launch speed, less the gravity of a step or two.
        if (_jumpWatchFrames == 0 && _jumpPeak > 0.5f) _ability.jumpSpeed = std::clamp(_jumpPeak, 0.5f, 100.0f);
        if (_jumpWatchFrames == 0) _jumpPeak = 0.0f;
    }
}

}  // namespace autopilot
