#pragma once
// Starts the engine with a command line's options, runs the main loop and shuts down.
#include "app/CommandLine.h"

namespace app {

// Returns the process exit status: 0 done, 1 a content or start-up error (one message printed).
int RunApp(const Options& options);

}  // namespace app
