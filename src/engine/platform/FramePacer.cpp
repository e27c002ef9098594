#include "engine/platform/FramePacer.h"

#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace engine {

FramePacer::Clock::time_point FramePacer::NextDeadline(Clock::time_point previous, Clock::time_point now, int targetFrameRate) {
    if (targetFrameRate <= 0 || previous == Clock::time_point{}) return now;
    const auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate));
    const auto deadline = previous + budget;
    const auto earliest = now - budget;
    return deadline > earliest ? deadline : earliest;
}

FramePacer::FramePacer() {
#if defined(__linux__)
    // The kernel may otherwise let a sleep run 50 us past its end. The setting is the calling
    // thread's, the one that waits; its wake-ups are few (one a frame), so exact ones cost nothing.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

void FramePacer::Wait(int targetFrameRate) {
    const auto now = Clock::now();
    const auto deadline = NextDeadline(_last, now, targetFrameRate);
    // A sleep, not a spin: the waiting frame leaves the cores to the rasteriser and the battery. A
    // deadline already past starts the frame at once, which is how a late frame is made up.
    if (deadline > now) std::this_thread::sleep_until(deadline);
    _last = deadline;
}

}  // namespace engine
