#pragma once
// Resumable routines as C++20 coroutines. A Routine is owned by the behaviour that started it (the
// engine keeps it on the behaviour's behalf); co_await on another Routine runs that routine to its
// end before going on.
//
//   Routine Fade() { co_await Wait::Seconds(0.5f); ... }
//   StartRoutine(Fade());
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/RecycledBlocks.h"

namespace engine {

struct RoutineEntry;  // the engine's bookkeeping for one started routine

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineEntry* entry = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept;
        // Frames of ended routines are reused: a behaviour that starts one per pickup or per
        // beat does not go to the heap each time.
        static void* operator new(std::size_t size) { return RecycledBlocks::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { RecycledBlocks::Release(frame, size); }
    };

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool done() const { return !_handle || _handle.done(); }
    Handle handle() const { return _handle; }

    // Awaiting a routine starts it (if not yet started) and resumes the awaiter when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().continuation = parent;
            child.promise().entry = parent.promise().entry;
            return child;
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{_handle}; }

private:
    void Destroy() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, Until, EndOfFrame, FixedStep };

namespace detail {
// Records what the innermost suspended coroutine waits for on the routine's entry.
void Suspend(RoutineEntry* entry, std::coroutine_handle<> h, WaitKind kind, double seconds,
             std::function<bool()> predicate);
template <typename P>
RoutineEntry* EntryOf(std::coroutine_handle<P> h) {
    return h.promise().entry;
}
}  // namespace detail

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        detail::Suspend(detail::EntryOf(h), h, kind, seconds, std::move(predicate));
    }
    void await_resume() const noexcept {}
};

struct Wait {
    static WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0.0, nullptr}; }
    // Game time: stands still while the time scale is 0.
    static WaitAwaiter Seconds(double t) { return {WaitKind::Seconds, t, nullptr}; }
    // Unscaled time.
    static WaitAwaiter RealSeconds(double t) { return {WaitKind::RealSeconds, t, nullptr}; }
    static WaitAwaiter Until(std::function<bool()> predicate) { return {WaitKind::Until, 0.0, std::move(predicate)}; }
    static WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0.0, nullptr}; }
    static WaitAwaiter FixedStep() { return {WaitKind::FixedStep, 0.0, nullptr}; }
};

}  // namespace engine
