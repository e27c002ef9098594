/*
 * Collects named times since Begin in one process-wide record and writes them as a single debug
 * line. The frame calls drive its end: FrameShown notes the first frame and the first with a scene
 * index above 0, then the next FrameBegins marks "interactive", writes the line and closes the
 * record until Begin resets it.
 */
#include "engine/core/LaunchTimeline.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;

struct Timeline {
    std::mutex mutex;
    Clock::time_point begin = Clock::now();
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::pair<std::string, double>> marks;
    bool firstFrameShown = false, openedSceneShown = false, finished = false;
};
// Made on first use, so a mark that comes before Begin is timed from that first call.
Timeline& State() {
    static Timeline timeline;
    return timeline;
}

double MsSince(Clock::time_point begin) { return std::chrono::duration<double, std::milli>(Clock::now() - begin).count(); }
}  // namespace

void LaunchTimeline::Begin() {
    Timeline& t = State();
    std::lock_guard lock(t.mutex);
    t.begin = Clock::now();
    t.mainThread = std::this_thread::get_id();
    t.marks.clear();
    t.firstFrameShown = t.openedSceneShown = t.finished = false;
}

void LaunchTimeline::Mark(std::string_view phase) {
    Timeline& t = State();
    std::lock_guard lock(t.mutex);
    if (t.finished) return;
    std::string name(phase);
    for (char& c : name)
        if (c == ' ') c = '-';
    if (std::this_thread::get_id() != t.mainThread) name += "-beside";
    t.marks.emplace_back(std::move(name), MsSince(t.begin));
}

void LaunchTimeline::FrameShown(int activeSceneIndex) {
    Timeline& t = State();
    if (t.finished) return;
    if (!t.firstFrameShown) {
        t.firstFrameShown = true;
        Mark("first-frame");
    }
    // Not an else: when the very first frame already shows such a scene, one call adds both marks.
    if (activeSceneIndex > 0 && !t.openedSceneShown) {
        t.openedSceneShown = true;
        Mark("scene-shown");
    }
}

void LaunchTimeline::FrameBegins() {
    Timeline& t = State();
    if (t.finished || !t.openedSceneShown) return;
    // Comes before the lock below because Mark takes the same mutex, which one thread cannot lock
    // twice.
    Mark("interactive");
    std::string line;
    {
        std::lock_guard lock(t.mutex);
        t.finished = true;
        char head[96];
        const double beganAt = std::chrono::duration<double>(t.begin.time_since_epoch()).count();
        std::snprintf(head, sizeof head, "Launch timeline (ms; began at steady clock %.6f s):", beganAt);
        line = head;
        for (std::size_t i = 0; i < t.marks.size(); ++i) {
            char mark[32];
            std::snprintf(mark, sizeof mark, " %.1f", t.marks[i].second);
            // Marks of 21.44 and 48 ms join as " window 21.4, gl-context 48.0".
            line += (i ? ", " : " ") + t.marks[i].first + mark;
        }
    }
    // Written after the mutex is released, so the file write does not hold up marks from other
    // threads.
    Log::Debug(line);
}

bool LaunchTimeline::finished() { return State().finished; }

}  // namespace engine
