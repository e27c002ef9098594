#pragma once
// What a platform must supply, and nothing more. Each platform is one class overriding this list
// (headless/, sdl/, offscreen/, web/); game code never sees it. A feature a platform lacks logs a warning and is
// skipped instead of failing.
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct PlatformConfig {
    int width = 540;
    int height = 960;
    std::string title = "Powder Dash";
    bool vsync = true;
};

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    virtual const char* name() const = 0;
    // Opens the window and graphics context (or nothing, headless). False when it cannot.
    virtual bool Init(const PlatformConfig& config) = 0;
    // Turns the operating system's events into Input edges, Screen size changes and focus changes.
    virtual void PollEvents() = 0;
    // The window was closed or the OS asked the app to end.
    virtual bool quitRequested() const = 0;
    // Real seconds the frame that is about to run stands for.
    virtual double FrameSeconds() = 0;
    // Shows the frame that was just drawn (waiting for vsync where the display gives it).
    virtual void Present() = 0;
    // True when frames follow the clock on the wall and nothing (vsync) holds their rate: the main
    // loop then waits for the target frame rate itself. Headless frames stand for fixed time: false.
    virtual bool needsFramePacing() const { return false; }
    virtual void Shutdown() = 0;
    // Offscreen and windowed backends can read back the last drawn frame; headless cannot.
    virtual bool hasGraphics() const { return false; }
    // Writes the last drawn frame as a PNG. Backends without graphics warn and return false.
    virtual bool SaveScreenshot(const std::string& path);
    // The launch's load, 0 … 1, while content loads before the first frame (a browser shows its
    // loading bar); 1 once the first frame is about to run. Optional.
    virtual void ShowLoading(float /*progress*/) {}
    // Drives the frame steps. Desktop and headless loop until `step` says the run is over (waiting
    // for the target frame rate between steps where needsFramePacing()), then call `done`, and return
    // after it. A browser hands `step` to the page's animation frames and returns at
    // once; `done` runs when a step ends the run. Both must stay callable until `done` has run.
    virtual void Run(const std::function<bool()>& step, const std::function<void()>& done);
};

// Backends register themselves by name ("sdl" for the window, "offscreen" for GPU drawing without a
// display); the headless one is always there.
using BackendFactory = std::function<std::unique_ptr<PlatformBackend>()>;
void RegisterBackend(const std::string& name, BackendFactory factory);
std::unique_ptr<PlatformBackend> CreateBackend(const std::string& name);  // null when not built in

}  // namespace engine
