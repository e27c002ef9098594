#include "engine/platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/render/ImageFile.h"
#include "engine/render/gl/GlApi.h"

namespace {
constexpr const char* kCanvas = "#canvas";
engine::WebBackend* gBackend = nullptr;

enum PointerKind { kDown = 0, kMove = 1, kUp = 2 };

const bool kRegistered = (engine::RegisterBackend("web", [] { return std::unique_ptr<engine::PlatformBackend>(new engine::WebBackend()); }), true);
}  // namespace

// The page's own script (shell.html) reaches the backend through these.
// clang-format off
EM_JS(double, pd_web_device_pixel_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(double, pd_web_css_width, (), { return document.documentElement.clientWidth || window.innerWidth; });
EM_JS(double, pd_web_css_height, (), { return document.documentElement.clientHeight || window.innerHeight; });
// env(safe-area-inset-*) is only readable through a style; the page keeps a probe element for it.
EM_JS(double, pd_web_inset, (int side), {
    var probe = document.getElementById('safe-area-probe');
    if (!probe) return 0;
    var s = getComputedStyle(probe);
    var v = [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft][side];
    return parseFloat(v) || 0;
});
// Every writer of the data folder closes its file; a closed file that was written marks the folder
// for the next sync, so settings flushes and save writes both reach IndexedDB within their frame.
EM_JS(void, pd_web_watch_data_folder, (const char* folder), {
    var root = UTF8ToString(folder);
    Module.pdDataDirty = false;
    Module.pdSyncing = false;
    var close = FS.close;
    FS.close = function(stream) {
        var wrote = stream && stream.path && stream.path.indexOf(root) === 0 && (stream.flags & 3) !== 0;
        var result = close.apply(this, arguments);
        if (wrote) Module.pdDataDirty = true;
        return result;
    };
    var rename = FS.rename;
    FS.rename = function(from, to) {
        var result = rename.apply(this, arguments);
        if (String(to).indexOf(root) === 0) Module.pdDataDirty = true;
        return result;
    };
});
EM_JS(void, pd_web_sync_data_folder, (), {
    if (!Module.pdDataDirty || Module.pdSyncing) return;
    Module.pdDataDirty = false;
    Module.pdSyncing = true;
    FS.syncfs(false, function(err) {
        Module.pdSyncing = false;
        if (err) { Module.pdDataDirty = true; console.warn('powderdash: the data folder could not be stored: ' + err); }
        else if (Module.onDataSynced) Module.onDataSynced();
    });
});
EM_JS(void, pd_web_loaded, (), { if (Module.onGameReady) Module.onGameReady(); });
EM_JS(void, pd_web_loading, (double progress), { if (Module.onGameLoading) Module.onGameLoading(progress); });
// A page kept for the back-forward cache comes back; only a page really left ends the run.
EM_JS(void, pd_web_watch_page_hide, (), {
    window.addEventListener('pagehide', function(e) { if (!e.persisted) Module._pd_web_page_hide(); });
});
// clang-format on

extern "C" {
// The browser's back gesture (popstate), wired by the page.
EMSCRIPTEN_KEEPALIVE void pd_web_back() {
    if (gBackend) gBackend->OnBack();
}
// The page is being left (closed, reloaded, navigated away): the run ends as a quit does on the
// desktop, so the level's end-of-run writes (the coin total) reach the data folder and IndexedDB.
EMSCRIPTEN_KEEPALIVE void pd_web_page_hide() {
    if (gBackend) gBackend->OnPageHide();
}
}

namespace engine {

namespace {
EM_BOOL OnTouchEvent(int type, const EmscriptenTouchEvent* e, void*) {
    if (!gBackend) return EM_FALSE;
    const int kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? kDown : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? kMove : kUp;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged) gBackend->OnTouch(kind, t.identifier, float(t.targetX), float(t.targetY));
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnMouseEvent(int type, const EmscriptenMouseEvent* e, void*) {
    if (!gBackend || e->button != 0) return EM_FALSE;
    const int kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? kDown : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? kMove : kUp;
    gBackend->OnPointer(kind, float(e->targetX), float(e->targetY));
    return EM_TRUE;
}

EM_BOOL OnKeyEvent(int, const EmscriptenKeyboardEvent* e, void*) {
    if (!gBackend || e->repeat) return EM_FALSE;
    const std::string key = e->key;
    if (key != "Escape" && key != "GoBack" && key != "BrowserBack") return EM_FALSE;
    gBackend->OnBack();
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (gBackend) gBackend->OnHidden(e->hidden);
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    if (gBackend) gBackend->UpdateSizes();
    return EM_FALSE;
}

void Frame(void*) {
    if (!gBackend) return;
    gBackend->Run({}, {});
}
}  // namespace

WebBackend::~WebBackend() { Shutdown(); }

bool WebBackend::Init(const PlatformConfig&) {
    gBackend = this;
    UpdateSizes();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    attrs.preserveDrawingBuffer = EM_TRUE;  // screenshots read the frame after it was shown
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
    if (ctx <= 0) {
        Log::Warning("No WebGL 2 on this page.");
        return false;
    }
    emscripten_webgl_make_context_current(ctx);
    if (!gl::Load([](const char* n) { return emscripten_webgl_get_proc_address(n); }, true)) {
        Log::Warning("WebGL 2 lacks " + gl::api().missing + ".");
        emscripten_webgl_destroy_context(ctx);
        gl::Unload();
        return false;
    }
    _context = ctx;
    gl::api().framebuffer = 0;
    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(gl::api().GetString(GL_VERSION)) + " / " +
              reinterpret_cast<const char*>(gl::api().GetString(GL_RENDERER)));

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouchEvent);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouchEvent);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouchEvent);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouchEvent);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouseEvent);
    // Moves and releases are watched on the whole page, so a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouseEvent);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouseEvent);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKeyEvent);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnResize);
    pd_web_watch_page_hide();
    _lastNow = emscripten_get_now();
    return true;
}

void WebBackend::UpdateSizes() {
    // The canvas is laid out in CSS pixels over the whole page; it draws in device pixels.
    _cssToPixels = pd_web_device_pixel_ratio();
    const double cssW = pd_web_css_width(), cssH = pd_web_css_height();
    const int w = std::max(16, int(cssW * _cssToPixels + 0.5)), h = std::max(16, int(cssH * _cssToPixels + 0.5));
    emscripten_set_canvas_element_size(kCanvas, w, h);
    emscripten_set_element_css_size(kCanvas, cssW, cssH);
    Screen::SetSize(w, h);
    const float top = float(pd_web_inset(0) * _cssToPixels), right = float(pd_web_inset(1) * _cssToPixels);
    const float bottom = float(pd_web_inset(2) * _cssToPixels), left = float(pd_web_inset(3) * _cssToPixels);
    if (top > 0 || right > 0 || bottom > 0 || left > 0)
        Screen::SetSafeArea({left, bottom, std::max(1.0f, float(w) - left - right), std::max(1.0f, float(h) - top - bottom)});
    else
        Screen::ClearSafeArea();
}

void WebBackend::OnTouch(int kind, std::int64_t finger, float cssX, float cssY) {
    // Only the first finger down is the primary pointer; others are ignored until it lifts.
    if (kind == kDown) {
        if (_finger != -1) return;
        _finger = finger;
    } else if (finger != _finger) {
        return;
    } else if (kind == kUp) {
        _finger = -1;
    }
    OnPointer(kind, cssX, cssY);
}

void WebBackend::OnPointer(int kind, float cssX, float cssY) {
    const vec2 p(float(cssX * _cssToPixels), float(Screen::height() - cssY * _cssToPixels));
    if (kind == kDown) {
        _mouseDown = true;
        Input::PointerDown(p);
    } else if (kind == kMove) {
        Input::PointerMove(p);
    } else if (_mouseDown) {
        _mouseDown = false;
        Input::PointerUp(p);
    }
}

void WebBackend::OnBack() { Input::BackKey(); }

void WebBackend::OnHidden(bool hidden) {
    if (hidden == !Application::isFocused) return;
    Application::isFocused = !hidden;
    Application::focusChanged.Invoke(hidden);
    if (!hidden) {
        _lastNow = emscripten_get_now();  // the hidden time is not one long frame
        return;
    }
    // A hidden page may never get another frame: what focus loss writes is written and stored now.
    SettingsStore::Save();
    pd_web_sync_data_folder();
}

void WebBackend::OnPageHide() {
    OnHidden(true);
    if (!_step) return;
    emscripten_cancel_main_loop();
    _step = {};
    auto finished = std::move(_done);
    if (finished) finished();
    pd_web_sync_data_folder();
}

void WebBackend::PollEvents() {}  // the browser delivers events between frames, straight to Input

double WebBackend::FrameSeconds() {
    const double now = emscripten_get_now();
    const double seconds = std::clamp((now - _lastNow) / 1000.0, 0.0, 0.25);
    _lastNow = now;
    return seconds;
}

void WebBackend::Present() { pd_web_sync_data_folder(); }  // the browser shows the frame when the callback returns

void WebBackend::Run(const std::function<bool()>& step, const std::function<void()>& done) {
    if (step) {
        // The first call hands the step to the animation frames; the frames call back with none.
        _step = step;
        _done = done;
        emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
        return;
    }
    if (_step && !_step()) {
        emscripten_cancel_main_loop();
        auto finished = std::move(_done);
        _step = {};
        if (finished) finished();
        pd_web_sync_data_folder();
    }
}

void WebBackend::ShowLoading(float progress) {
    if (_loaded) return;
    if (progress < 1.0f) {
        pd_web_loading(progress);
        return;
    }
    _loaded = true;
    _lastNow = emscripten_get_now();  // the load is not the first frame's time
    pd_web_watch_data_folder(Application::persistentDataPath().c_str());  // known once the engine runs
    pd_web_loaded();
}

bool WebBackend::SaveScreenshot(const std::string& path) {
    std::vector<unsigned char> rgba;
    std::string why;
    const int w = Screen::width(), h = Screen::height();
    gl::api().BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (gl::ReadPixels(w, h, rgba) && WritePng(path, w, h, rgba, &why)) return true;
    Log::Warning("Screenshot " + path + " was not written: " + why);
    return false;
}

void WebBackend::Shutdown() {
    if (_context) {
        gl::Unload();
        emscripten_webgl_destroy_context(_context);
        _context = 0;
    }
    if (gBackend == this) gBackend = nullptr;
}

}  // namespace engine
