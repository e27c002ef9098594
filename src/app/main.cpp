#include <cstdio>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // One heap for every thread. The workers (scene parsing, music, the GL driver's rasteriser)
    // allocate little and seldom; an arena of their own each kept megabytes of freed memory
    // resident for the whole run.
    ::mallopt(M_ARENA_MAX, 1);
    // Large blocks always mapped on their own, so that they go back to the system when freed.
    // Left to itself, the threshold rises to the size of the largest block freed (the music's
    // render buffers, megabytes), and later blocks below it fragment the heap for good.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Fixing that threshold also fixes the trim threshold at its 128 KiB default. The GL driver
    // (software GL above all) makes and frees a few MiB of blocks every frame on the heap's top;
    // trimmed at each free, those pages went back to the system and were faulted in and zeroed
    // again the next frame, most of the main thread's kernel time. A top kept up to 4 MiB holds
    // one frame's worth (and serves the driver's larger streaming blocks too); what a load frees
    // is given back by the trim that follows every load.
    ::mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "powderdash: %s\n%s", parsed.error.c_str(), app::Usage());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    engine::Log::SetCapture(false);
    return app::RunApp(parsed.options);
}
