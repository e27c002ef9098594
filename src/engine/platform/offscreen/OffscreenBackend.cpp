/*
 * Opens an EGL display and context without a window, builds framebuffers to draw into, and reads
 * finished frames back for screenshots. Init depends on its order: display, context, making it
 * current, loading the GL functions, then the targets. A failing step goes through Fail, which
 * keeps the reason and tears down what exists. Drawing lands in _fbo; ReadFrame copies it into the
 * single-sampled _resolveFbo, because multisampled pixels cannot be read directly.
 */
#include "engine/platform/offscreen/OffscreenBackend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/ImageFile.h"
#include "engine/render/gl/GlApi.h"

namespace engine {

namespace {

// Registration is a side effect of initialising this constant; the comma expression only supplies
// its value.
const bool kRegistered = (RegisterBackend("offscreen", [] { return std::unique_ptr<PlatformBackend>(new OffscreenBackend()); }), true);

// Names in the list are separated by spaces, so both sides are padded to match whole names:
// "EGL_EXT_platform" is not found in "EGL_EXT_platform_device". A null list, which EGL returns on
// error, counts as empty.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

// Tries the surfaceless platform, then up to eight devices in order. The first display that
// initialises is returned already initialised, so the caller must terminate it.
EGLDisplay OpenDisplay() {
    // Without a display this asks for the client extensions, which say what platforms a display
    // can be opened on.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
    }
    if (HasExtension(client, "EGL_EXT_platform_device")) {
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices && queryDevices(8, devices, &count))
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                EGLint major = 0, minor = 0;
                if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
            }
    }
    return EGL_NO_DISPLAY;
}

}  // namespace

OffscreenBackend::~OffscreenBackend() { Shutdown(); }

// The reason outlasts the Shutdown here and stays readable until the next Init clears it.
bool OffscreenBackend::Fail(const std::string& why) {
    _error = why;
    Log::Warning("Offscreen drawing is not available: " + why);
    Shutdown();
    return false;
}

bool OffscreenBackend::Init(const PlatformConfig& config) {
    _error.clear();
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) return Fail("no EGL display without a window (surfaceless or device platform)");
    // Stored before the next check, so that a failure from here on terminates the display.
    _display = display;
    // The context is made current with EGL_NO_SURFACE below, which this extension permits.
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
        return Fail("the EGL driver cannot draw without a surface (EGL_KHR_surfaceless_context)");

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                    EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig eglConfig = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, configAttribs, &eglConfig, 1, &found) || found == 0) eglConfig = nullptr;  // configless is fine

    // Desktop GL 3.3 core first; GLES 3.0 where that is all the driver has.
    bool es = false;
    EGLContext context = EGL_NO_CONTEXT;
    // eglBindAPI decides which kind of context eglCreateContext makes, so each attempt binds its
    // own API first.
    if (eglBindAPI(EGL_OPENGL_API)) {
        const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        context = eglCreateContext(display, eglConfig, EGL_NO_CONTEXT, attribs);
    }
    if (context == EGL_NO_CONTEXT && eglBindAPI(EGL_OPENGL_ES_API)) {
        const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context = eglCreateContext(display, eglConfig, EGL_NO_CONTEXT, attribs);
        es = context != EGL_NO_CONTEXT;
    }
    if (context == EGL_NO_CONTEXT) return Fail("no OpenGL 3.3 or GLES 3.0 context (EGL error " + std::to_string(eglGetError()) + ")");
    _context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return Fail("cannot make the context current");

    if (!gl::Load([](const char* n) { return reinterpret_cast<void*>(eglGetProcAddress(n)); }, es))
        return Fail("the driver lacks " + gl::api().missing);
    auto& g = gl::api();
    _description = std::string(reinterpret_cast<const char*>(g.GetString(GL_VERSION))) + " / " +
                   reinterpret_cast<const char*>(g.GetString(GL_RENDERER));
    // Each side is raised to at least 1, since a framebuffer with a zero-sized attachment is
    // incomplete: 0x720 becomes 1x720.
    if (!MakeTargets(std::max(1, config.width), std::max(1, config.height))) return Fail("cannot make a framebuffer of that size");
    Screen::SetSize(_width, _height);
    Log::Info("Offscreen drawing: " + _description);
    return true;
}

bool OffscreenBackend::MakeTargets(int width, int height) {
    auto& g = gl::api();
    GLint maxSamples = 0;
    g.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The wish is capped at what the driver offers: 4 wanted with a maximum of 2 gives 2. A result
    // of 0 or 1 takes the single-sampled path. Colour and depth must both use this count, or the
    // framebuffer is incomplete.
    const int s = std::min(samples, int(maxSamples));
    g.GenFramebuffers(1, &_fbo);
    g.GenRenderbuffers(1, &_color);
    g.GenRenderbuffers(1, &_depth);
    g.BindFramebuffer(GL_FRAMEBUFFER, _fbo);
    g.BindRenderbuffer(GL_RENDERBUFFER, _color);
    if (s > 1) g.RenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width, height);
    else g.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
    g.BindRenderbuffer(GL_RENDERBUFFER, _depth);
    if (s > 1) g.RenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, width, height);
    else g.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    // On failure the objects made so far stay in the members, where the Shutdown called by Fail
    // finds and frees them.
    if (g.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;

    // The resolve target has no depth buffer, as only colour is copied into it.
    g.GenFramebuffers(1, &_resolveFbo);
    g.GenRenderbuffers(1, &_resolveColor);
    g.BindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
    g.BindRenderbuffer(GL_RENDERBUFFER, _resolveColor);
    g.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _resolveColor);
    if (g.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;

    // The resolve target was bound last, so the drawing one is bound again and recorded as the
    // current frame's framebuffer.
    g.BindFramebuffer(GL_FRAMEBUFFER, _fbo);
    g.framebuffer = _fbo;
    _width = width;
    _height = height;
    return true;
}

// Deleting needs the loaded GL functions, hence the early return. Names are zeroed as they go, so
// a repeated call deletes nothing twice.
void OffscreenBackend::FreeTargets() {
    auto& g = gl::api();
    if (!g.loaded) return;
    for (unsigned* f : {&_fbo, &_resolveFbo})
        if (*f) g.DeleteFramebuffers(1, f), *f = 0;
    for (unsigned* r : {&_color, &_depth, &_resolveColor})
        if (*r) g.DeleteRenderbuffers(1, r), *r = 0;
}

void OffscreenBackend::Present() {
    // There is no surface to swap, so glFinish, which blocks until the drawing is done, ends the
    // frame.
    if (_context) gl::api().Finish();
}

bool OffscreenBackend::ReadFrame(std::vector<unsigned char>& rgba, int& width, int& height) {
    if (!_context || !gl::api().loaded) return false;
    auto& g = gl::api();
    g.BindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
    // Resolving multisampled colour requires both rectangles to have the same size, so nothing is
    // scaled here.
    g.BlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g.BindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFbo);
    const bool ok = gl::ReadPixels(_width, _height, rgba);
    // GL_FRAMEBUFFER sets the read and draw bindings together, so later drawing goes to the
    // multisampled frame again.
    g.BindFramebuffer(GL_FRAMEBUFFER, _fbo);
    width = _width;
    height = _height;
    return ok;
}

bool OffscreenBackend::SaveScreenshot(const std::string& path) {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    std::string why;
    if (!ReadFrame(rgba, w, h)) why = "the frame could not be read back";
    else if (WritePng(path, w, h, rgba, &why)) {
        Log::Info("Screenshot written: " + path);
        return true;
    }
    Log::Error("Screenshot " + path + " was not written: " + why);
    return false;
}

// GL objects are freed while their functions are still loaded; the context follows, and the
// display goes last. Both handles end null, so the destructor can call this again after Fail or an
// explicit Shutdown.
void OffscreenBackend::Shutdown() {
    FreeTargets();
    if (gl::api().framebuffer == _fbo) gl::api().framebuffer = 0;
    if (_context) gl::Unload();
    auto display = static_cast<EGLDisplay>(_display);
    if (display) {
        // A context that is still current is only marked for destruction, so it is released from
        // the thread first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_context) eglDestroyContext(display, static_cast<EGLContext>(_context));
        eglTerminate(display);
    }
    _context = nullptr;
    _display = nullptr;
}

}  // namespace engine
