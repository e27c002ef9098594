#pragma once
// The desktop (and later Android) window: SDL2 with an OpenGL 3.3 core context (GLES 3.0 where that
// is all there is), vsync, high-DPI drawable pixels as the screen size, mouse and the first finger as
// the primary pointer, Escape and the Android back key as the back key, focus and background
// notifications. Without vsync the main loop holds the target frame rate (needsFramePacing).
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/platform/Backend.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

// How one SDL event reaches the engine; kept apart from the window so tests can feed events.
struct SdlEventMapper {
    vec2 windowSize{540, 960};    // in SDL's window coordinates
    vec2 drawableSize{540, 960};  // in pixels
    std::int64_t finger = -1;     // the finger that is the primary pointer, −1 when none
    bool quit = false;
    // Applies the event to Input, Screen and Application; returns false for events it ignores.
    bool Apply(const SDL_Event& event);
    vec2 ToPixels(float x, float y) const;  // window coordinates, y down → pixels, y up
};

class SdlBackend : public PlatformBackend {
public:
    ~SdlBackend() override;
    const char* name() const override { return "sdl"; }
    bool Init(const PlatformConfig& config) override;
    void PollEvents() override;
    bool quitRequested() const override { return _events.quit; }
    double FrameSeconds() override;
    void Present() override;
    void Shutdown() override;
    bool hasGraphics() const override { return _context != nullptr; }
    bool needsFramePacing() const override { return _window && !_vsync; }
    bool SaveScreenshot(const std::string& path) override;

private:
    void UpdateSizes();
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    SdlEventMapper _events;
    std::uint64_t _lastCounter = 0;
    bool _vsync = false;
    bool _sdlStarted = false;
};

}  // namespace engine
