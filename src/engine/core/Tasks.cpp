/*
 * Sets the calling thread's nice value to 10 on Linux; elsewhere does nothing.
 */
#include "engine/core/Tasks.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace engine {

void LowerThisThreadsPriority() {
#if defined(__linux__)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
#endif
}

}  // namespace engine
