#include "engine/platform/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::Clock::time_point FramePacer::NextDeadline(Clock::time_point previous, Clock::time_point now, int targetFrameRate) {
    if (targetFrameRate <= 0 || previous == Clock::time_point{}) return now;
    const auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate));
    const auto deadline = previous + budget;
    return deadline > now ? deadline : now;
}

void FramePacer::Wait(int targetFrameRate) {
    const auto now = Clock::now();
    const auto deadline = NextDeadline(_last, now, targetFrameRate);
    // A sleep, not a spin: the waiting frame leaves the cores to the rasteriser and the battery. The
    // next budget counts from the deadline, so the scheduler's lateness does not add up.
    if (deadline > now) std::this_thread::sleep_until(deadline);
    _last = deadline;
}

}  // namespace engine
