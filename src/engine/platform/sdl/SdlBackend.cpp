/*
 * Opens an SDL window with an OpenGL context, turns SDL events into engine input and focus
 * changes, times frames and shows them. Init works down a list of context settings and keeps the
 * first acceptable window. PollEvents then drains the queue, handling size changes itself and
 * passing other events to SdlEventMapper. The mapper's window and drawable sizes, refreshed by
 * UpdateSizes, are shared state: pointer positions and screenshots both depend on them. Shutdown
 * undoes whatever part of Init was done.
 */
#include "engine/platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/LaunchTimeline.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/ImageFile.h"
#include "engine/render/gl/GlApi.h"

namespace engine {

namespace {
// Needs a current context and loaded GL functions. A null renderer string counts as not software.
bool IsSoftwareRenderer() {
    const auto* r = reinterpret_cast<const char*>(gl::api().GetString(GL_RENDERER));
    const std::string name = r ? r : "";
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("SwiftShader") != std::string::npos;
}

// Before any context exists: a desktop Linux without a DRM device (or NVIDIA's) can only rasterise in
// software, as can Mesa when told to. Elsewhere the first context's renderer name tells.
bool SoftwareOnlyBeforeContext() {
#if defined(__linux__) && !defined(__ANDROID__)
    // Unset, empty or exactly "0" leaves the decision to the device check below.
    if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE"); v && *v && std::string(v) != "0") return true;
    std::error_code ec;
    // Either path is enough to rule out software only. The error_code overload does not throw for
    // a failed look-up, which counts as absent.
    return !std::filesystem::exists("/dev/dri", ec) && !std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return false;
#endif
}

// Initialising this constant registers the backend, so no explicit call is needed.
const bool kRegistered = (RegisterBackend("sdl", [] { return std::unique_ptr<PlatformBackend>(new SdlBackend()); }), true);
}  // namespace

// SDL counts window units from the top left, the engine pixels from the bottom left. With a
// 400x300 window over 800x600 pixels, (100, 50) is scaled by 2 and flipped to (200, 500). A zero
// window side scales by 1 instead of dividing by zero.
vec2 SdlEventMapper::ToPixels(float x, float y) const {
    const vec2 scale(windowSize.x > 0 ? drawableSize.x / windowSize.x : 1.0f, windowSize.y > 0 ? drawableSize.y / windowSize.y : 1.0f);
    return {x * scale.x, drawableSize.y - y * scale.y};
}

// Returns whether the event was one it handles, even if nothing changed, as with a second focus
// loss. PollEvents ignores the result.
bool SdlEventMapper::Apply(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit = true;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as fingers; their mouse copies would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            if (e.type == SDL_MOUSEBUTTONDOWN) Input::PointerDown(ToPixels(float(e.button.x), float(e.button.y)));
            else Input::PointerUp(ToPixels(float(e.button.x), float(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            Input::PointerMove(ToPixels(float(e.motion.x), float(e.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        // Finger positions are fractions from 0 to 1 with y downwards, so they skip ToPixels and
        // its window scale: on a 1080x1920 drawable, (0.5, 0.25) becomes (540, 1440).
        case SDL_FINGERUP: {
            // Only the first finger down is the primary pointer; others are ignored until it lifts.
            const vec2 p(e.tfinger.x * drawableSize.x, (1.0f - e.tfinger.y) * drawableSize.y);
            if (e.type == SDL_FINGERDOWN) {
                // Here -1 means that no finger is tracked. A second finger is dropped at this
                // point, and its later motion and lift fail the id check below.
                if (finger != -1) return false;
                finger = std::int64_t(e.tfinger.fingerId);
                Input::PointerDown(p);
            } else if (std::int64_t(e.tfinger.fingerId) != finger) {
                return false;
            } else if (e.type == SDL_FINGERMOTION) {
                Input::PointerMove(p);
            } else {
                finger = -1;
                Input::PointerUp(p);
            }
            return true;
        }
        case SDL_KEYDOWN:
            // A held key sends repeats; just the first press counts as Back.
            if (e.key.repeat) return false;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                Input::BackKey();
                return true;
            }
            return false;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Notifies only on a real change. The argument is the opposite of isFocused:
                    // true on loss, false on gain.
                    if (Application::isFocused) {
                        Application::isFocused = false;
                        Application::focusChanged.Invoke(true);
                    }
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!Application::isFocused) {
                        Application::isFocused = true;
                        Application::focusChanged.Invoke(false);
                    }
                    return true;
                default: return false;
            }
        // Shares the flag with window focus, so if one app switch sends both events, only the
        // first notifies.
        case SDL_APP_WILLENTERBACKGROUND:
            if (Application::isFocused) {
                Application::isFocused = false;
                Application::focusChanged.Invoke(true);
            }
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            if (!Application::isFocused) {
                Application::isFocused = true;
                Application::focusChanged.Invoke(false);
            }
            return true;
        default: return false;
    }
}

SdlBackend::~SdlBackend() { Shutdown(); }

bool SdlBackend::Init(const PlatformConfig& config) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Warning(std::string("No window: ") + SDL_GetError());
        return false;
    }
    // SDL counts starts per subsystem, so Shutdown may quit only what was really started here.
    _sdlStarted = true;
    LaunchTimeline::Mark("sdl-video");
    // With this hint Android delivers its back button as SDLK_AC_BACK, which the mapper turns into
    // a Back key.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    const int flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    struct Attempt {
        int profile, major, minor, samples;
    };
    // Desktop GL 3.3 core with multisampling, then without, then GLES 3.0 (phones, some drivers).
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 4},
                                {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 0},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 0}};
    // Making a multisampled context only to drop it costs a software start-up about 75 ms.
    const bool softwareOnly = SoftwareOnlyBeforeContext();
    // Each attempt makes a new window, because the GL attributes must be set before the window is
    // created. An attempt that fails destroys its window and clears _window; the break is the one
    // way out that keeps it. A non-null _window after the loop therefore means the context and
    // functions are ready too.
    for (const Attempt& a : attempts) {
        if (a.samples > 0 && softwareOnly) continue;
        // Clears what the previous attempt set, so each one starts from SDL's defaults.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
        _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
        if (!_window) continue;
        LaunchTimeline::Mark("window");
        _context = SDL_GL_CreateContext(_window);
        if (_context) {
            LaunchTimeline::Mark("gl-context");
            if (!gl::Load([](const char* n) { return SDL_GL_GetProcAddress(n); }, a.profile == SDL_GL_CONTEXT_PROFILE_ES)) {
                Log::Warning("The OpenGL driver lacks " + gl::api().missing + ".");
                SDL_GL_DeleteContext(_context);
                _context = nullptr;
            } else if (a.samples > 0 && IsSoftwareRenderer()) {
                // Multisampling costs a software rasteriser about half its frame rate: go without.
                gl::Unload();
                SDL_GL_DeleteContext(_context);
                _context = nullptr;
            } else {
                LaunchTimeline::Mark("gl-functions");
                break;
            }
        }
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (!_window) {
        // The SDL error is read before Shutdown, whose own SDL calls could replace it.
        Log::Warning(std::string("No OpenGL 3.3 or GLES 3.0 window: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    // True only if vsync was asked for and the driver accepted the swap interval.
    _vsync = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    // Framebuffer 0 is the window's own back buffer.
    gl::api().framebuffer = 0;
    UpdateSizes();
    // The window shows a frame at once, not whatever the screen held, while the content loads.
    gl::api().ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl::api().Clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(_window);
    LaunchTimeline::Mark("window-shown");
    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(gl::api().GetString(GL_VERSION)) + " / " +
              reinterpret_cast<const char*>(gl::api().GetString(GL_RENDERER)));
    // Starts the clock at the end of Init, so the first FrameSeconds leaves out the time spent
    // opening the window.
    _lastCounter = SDL_GetPerformanceCounter();
    return true;
}

void SdlBackend::UpdateSizes() {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(_window, &w, &h);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    _events.windowSize = vec2(float(w), float(h));
    _events.drawableSize = vec2(float(dw), float(dh));
    // A drawable with a zero side is not passed on, so Screen keeps its last usable size, and an
    // unchanged size is skipped. The mapper takes the new values either way.
    if (dw > 0 && dh > 0 && (dw != Screen::width() || dh != Screen::height())) Screen::SetSize(dw, dh);
}

void SdlBackend::PollEvents() {
    LaunchTimeline::FrameBegins();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Size events are handled here because the mapper has no window to query.
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
            UpdateSizes();
            continue;
        }
        _events.Apply(e);
    }
}

double SdlBackend::FrameSeconds() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // Ticks since the last call over ticks per second: 160,000 at 10,000,000 per second gives
    // 0.016 s.
    const double seconds = double(now - _lastCounter) / double(SDL_GetPerformanceFrequency());
    _lastCounter = now;
    return seconds;
}

void SdlBackend::Present() {
    if (!_window) return;
    SDL_GL_SwapWindow(_window);
    // Reported after the swap, so that the timeline counts a frame already handed to the window.
    if (!LaunchTimeline::finished()) LaunchTimeline::FrameShown(SceneManager::Get().activeSceneIndex());
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    // Called after the frame is drawn and before it is shown: the back buffer holds it.
    std::vector<unsigned char> rgba;
    const int w = int(_events.drawableSize.x), h = int(_events.drawableSize.y);
    // This reason stands when there is no context or reading fails; WritePng gets the string to
    // report its own.
    std::string why = "the frame could not be read back";
    if (_context) {
        // Bound explicitly, since drawing the frame may have left another framebuffer bound.
        gl::api().BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (gl::ReadPixels(w, h, rgba) && WritePng(path, w, h, rgba, &why)) {
            Log::Info("Screenshot written: " + path);
            return true;
        }
    }
    Log::Error("Screenshot " + path + " was not written: " + why);
    return false;
}

// Takes Init apart in reverse: functions and context, window, then the subsystems. Each handle is
// cleared once released, so this can follow a half-finished Init and run again from the
// destructor.
void SdlBackend::Shutdown() {
    if (_context) {
        gl::Unload();
        SDL_GL_DeleteContext(_context);
        _context = nullptr;
    }
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        _sdlStarted = false;
    }
}

}  // namespace engine
