/*
 * Routes audio messages to a sink or to stderr, where the level's number picks its name, so enum
 * and names must keep one order.
 */
#include "engine/audio/AudioLog.h"

#include <cstdio>

namespace engine {

void AudioLogWrite(const AudioLogSink& sink, AudioLogLevel level, const std::string& text) {
    if (sink) {
        sink(static_cast<int>(level), text);
        return;
    }
    static const char* const names[] = {"info", "warning", "error"};
    std::fprintf(stderr, "[audio] %s: %s\n", names[static_cast<int>(level)], text.c_str());
}

}  // namespace engine
