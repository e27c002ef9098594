#pragma once
// Work that may run beside the main thread. Where the build has threads (desktop, headless) it starts
// at once on a worker; where it has none (the browser build defines PD_NO_THREADS) it runs on the main
// thread when its result is first taken, one piece per call. Callers take results from their frame
// step, so on the web a load spreads over frames instead of blocking the page.
#include <future>
#include <utility>

namespace engine {

#if defined(PD_NO_THREADS)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

template <typename F>
auto RunBeside(F&& work) {
    return std::async(kHasThreads ? std::launch::async : std::launch::deferred, std::forward<F>(work));
}

// Called on a worker: it runs below the main thread's priority from then on, so on a two-core phone
// the frames keep a core while it works. Nothing where threads have no priority of their own.
void LowerThisThreadsPriority();

}  // namespace engine
