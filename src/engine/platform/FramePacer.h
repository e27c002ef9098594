#pragma once
// Holds the target frame rate when the display's vsync does not: sleeps out the rest of each frame's
// budget. A late frame does not make the next ones hurry to catch up.
#include <chrono>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // Waits until 1/targetFrameRate has passed since the previous frame's end; no wait for a target
    // of 0 or less (uncapped).
    void Wait(int targetFrameRate);
    // The point in time one frame budget after `previous`, or `now` when that is already past.
    static Clock::time_point NextDeadline(Clock::time_point previous, Clock::time_point now, int targetFrameRate);

private:
    Clock::time_point _last{};
};

}  // namespace engine
