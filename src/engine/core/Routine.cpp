#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    // A throwing routine ends; the game goes on, as with any failing behaviour call.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string("Routine threw: ") + e.what());
    } catch (...) {
        Log::Exception("Routine threw an unknown exception");
    }
}

}  // namespace engine
