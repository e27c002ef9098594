#pragma once
// The behaviours' resumable routines: started by a behaviour, resumed by the frame at their wait's
// place (next frame, seconds of game or real time, a condition, the end of the frame, a fixed step),
// stopped one by one or all of a behaviour's at once. Owned and driven by the World.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/RecycledBlocks.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour;

struct RoutineEntry {
    std::uint64_t id = 0;
    Behaviour* owner = nullptr;
    Routine root;
    std::coroutine_handle<> waiting;  // the innermost suspended coroutine
    WaitKind kind = WaitKind::None;
    double wakeTime = 0.0;
    long minFrame = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool stopped = false;
    bool finished = false;

    static void* operator new(std::size_t size) { return RecycledBlocks::Allocate(size); }
    static void operator delete(void* entry, std::size_t size) noexcept { RecycledBlocks::Release(entry, size); }
};

class RoutineScheduler {
public:
    // Runs the routine to its first wait; an owner on an inactive object starts nothing (warned).
    RoutineHandle Start(Behaviour* owner, Routine routine);
    RoutineEntry* Find(std::uint64_t id);
    void Stop(RoutineEntry& entry);
    void Stop(RoutineHandle handle);
    void StopAllOf(Behaviour* owner);
    // Resumes the routines whose wait is over in this phase of `frame` (fixedSteps for fixed waits).
    void ResumeDue(WaitKind phase, long frame, long fixedSteps);
    // Forgets finished routines that are not running.
    void Compact();
    void Clear();
    // Room for this many routines without growing the list.
    void KeepRoom(std::size_t routines) { _routines.reserve(routines); }

private:
    static constexpr double kTimeEpsilon = 1e-9;
    void Resume(RoutineEntry& entry);
    std::vector<std::unique_ptr<RoutineEntry>> _routines;
    std::uint64_t _nextId = 1;
};

}  // namespace engine
