#pragma once
// The main loop, owned by the platform as one frame step: platform events (or a replay), this frame's
// input, one World frame, the trace line, after-frame hooks (screenshots), present. A desktop or
// headless backend loops over StepFrame(); a browser calls it once per animation frame, so nothing in a
// step sleeps or spins. Ends on quit, window close or a frame limit.
#include <functional>
#include <vector>

#include "engine/core/Math.h"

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

// Borrows the backend and the options (owned by the caller, alive while the loop runs). Content
// errors (ContentError) thrown by a frame propagate out of StepFrame().
class MainLoop {
public:
    MainLoop(PlatformBackend& backend, MainLoopOptions& options);
    // Runs one frame. False, with no frame run, once the run is over (quit, window closed, frame limit).
    bool StepFrame();
    // Ends the run: the settings store is saved. Safe to call more than once.
    void Finish();
    long framesRun() const { return _ran; }

private:
    PlatformBackend& _backend;
    MainLoopOptions& _options;
    long _ran = 0;
    vec2 _lastPosition{0.0f};
    bool _finished = false;
};

// Runs StepFrame() through the backend's own loop to the end, then Finish(). Returns the number of
// frames run. Only for backends whose Run returns once the run is over (desktop, headless).
long RunMainLoop(PlatformBackend& backend, MainLoopOptions& options);

}  // namespace engine
