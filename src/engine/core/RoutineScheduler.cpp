/*
 * Runs each started routine up to its next wait and picks it up again once that wait is over.
 * Start stores an entry and resumes it at once; a wait reached during a resume calls
 * detail::Suspend, which notes on the entry what it waits for and the earliest frame or fixed
 * step. ResumeDue compares those notes with the phase and the clocks. Finished entries stay
 * listed, without their coroutine frames, until Compact drops them.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    if (!routine.handle()) return {};
    if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("Routine couldn't be started because the game object '" +
                     (owner->gameObject() ? owner->gameObject()->name : std::string()) + "' is inactive!");
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry* e = entry.get();
    e->id = _nextId++;
    e->owner = owner;
    // Must be set before the first resume: a wait finds its entry through the promise, and an
    // awaited routine copies the pointer from its parent.
    routine.handle().promise().entry = e;
    e->waiting = routine.handle();
    e->root = std::move(routine);
    _routines.push_back(std::move(entry));
    Resume(*e);
    return RoutineHandle{e->id};
}

RoutineEntry* RoutineScheduler::Find(std::uint64_t id) {
    for (auto& e : _routines)
        if (e && e->id == id) return e.get();
    return nullptr;
}

void RoutineScheduler::Stop(RoutineEntry& e) {
    if (e.finished) return;
    // The frame of a running routine is still in use, so only the flag is set here; Resume
    // destroys it once control comes back.
    e.stopped = true;
    if (!e.running) {
        e.finished = true;
        e.root = Routine();  // destroys the coroutine frames, nested ones with them
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineEntry* e = Find(handle.id)) Stop(*e);
}

void RoutineScheduler::StopAllOf(Behaviour* owner) {
    for (auto& e : _routines)
        if (e && e->owner == owner) Stop(*e);
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    std::coroutine_handle<> h = e.waiting;
    // The wait is cleared first, because h.resume() may reach a new wait that fills these fields
    // again.
    e.waiting = {};
    e.kind = WaitKind::None;
    e.predicate = nullptr;
    e.running = true;
    h.resume();
    e.running = false;
    if (e.stopped || e.root.done()) {
        e.finished = true;
        e.root = Routine();
    }
}

void RoutineScheduler::ResumeDue(WaitKind phase, long frame, long fixedSteps) {
    // Routines started during this pass land behind count and are left for a later one. Entries
    // live on the heap, so e stays valid when the list grows.
    const std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *_routines[i];
        if (e.finished || !e.waiting) continue;
        bool due = false;
        switch (e.kind) {
            case WaitKind::NextFrame: due = phase == WaitKind::NextFrame && frame >= e.minFrame; break;
            case WaitKind::Seconds:
                // Summed frame times can fall just short: ten doubles of 0.1 add up to
                // 0.9999999999999999, which the epsilon still accepts for a wake time of 1.0.
                due = phase == WaitKind::NextFrame && frame >= e.minFrame && Time::time + kTimeEpsilon >= e.wakeTime;
                break;
            case WaitKind::RealSeconds:
                due = phase == WaitKind::NextFrame && frame >= e.minFrame && Time::unscaledTime + kTimeEpsilon >= e.wakeTime;
                break;
            case WaitKind::Until: due = phase == WaitKind::NextFrame && frame >= e.minFrame && e.predicate && e.predicate(); break;
            case WaitKind::EndOfFrame: due = phase == WaitKind::EndOfFrame && frame >= e.minFrame; break;
            case WaitKind::FixedStep: due = phase == WaitKind::FixedStep && fixedSteps >= e.minFrame; break;
            case WaitKind::None: break;
        }
        // The predicate may have stopped this very routine, so finished is checked again.
        if (due && !e.finished) Resume(e);
    }
}

void RoutineScheduler::Compact() {
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(), [](const auto& e) { return e->finished && !e->running; }),
                    _routines.end());
}

void RoutineScheduler::Clear() { _routines.clear(); }

namespace detail {
void Suspend(RoutineEntry* entry, std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> predicate) {
    if (!entry) return;
    World& w = World::Get();
    entry->waiting = h;
    entry->kind = kind;
    entry->predicate = std::move(predicate);
    switch (kind) {
        case WaitKind::EndOfFrame:
            // Asked for during the update of frame 10 this wakes in frame 10; asked for in the
            // end-of-frame or destroy phase it wakes in frame 11.
            entry->minFrame = w.phase() == World::Phase::EndOfFrame || w.phase() == World::Phase::Destroy ? w.frame() + 1 : w.frame();
            break;
        case WaitKind::FixedStep: entry->minFrame = w.fixedStepCount() + 1; break;
        case WaitKind::RealSeconds:
            entry->minFrame = w.frame() + 1;
            entry->wakeTime = Time::unscaledTime + seconds;
            break;
        default:
            // Even a wait of 0 seconds skips to the next frame. NextFrame and Until also get a
            // wakeTime here, but ResumeDue does not read it for them.
            entry->minFrame = w.frame() + 1;
            entry->wakeTime = Time::time + seconds;
            break;
    }
}
}  // namespace detail

}  // namespace engine
