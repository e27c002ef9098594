#pragma once
// The main loop: platform events (or a replay), this frame's input, one World frame, the trace line,
// after-frame hooks (screenshots), present, and the wait for the target frame rate where vsync does not
// hold it. Ends on quit, window close or a frame limit.
#include <functional>
#include <vector>

namespace engine {

class PlatformBackend;
class InputRecording;

struct MainLoopOptions {
    long frames = -1;                    // stop after this many frames (−1: run until quit)
    InputRecording* replay = nullptr;    // feeds recorded input instead of the platform's
    InputRecording* recorder = nullptr;  // receives the input of every frame
    std::vector<std::function<void(long frame)>> afterFrame;
    std::vector<std::function<void(long frame)>> beforeFrame;  // bots feed input here
};

// Returns the number of frames run. Content errors (ContentError) propagate to the caller.
long RunMainLoop(PlatformBackend& backend, MainLoopOptions& options);

}  // namespace engine
