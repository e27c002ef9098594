#pragma once
// Holds the target frame rate when the display's vsync does not. Frames keep to a schedule of
// deadlines one budget apart, so a frame a few milliseconds late is made up by the quick frames
// after it instead of costing its second a frame; the schedule never runs more than one frame's
// budget behind the clock, so a long stall is not chased with a burst of frames.
#include <chrono>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // Made on the thread that will wait: asks for exact timer wake-ups there.
    FramePacer();
    // Sleeps until the next frame's deadline; no wait for a target of 0 or less (uncapped).
    void Wait(int targetFrameRate);
    // The deadline of the frame after the one whose deadline was `previous`: one budget later, but
    // no earlier than one budget before `now`. `now` itself for the first frame or when uncapped.
    static Clock::time_point NextDeadline(Clock::time_point previous, Clock::time_point now, int targetFrameRate);

private:
    Clock::time_point _last{};
};

}  // namespace engine
