#pragma once
// The phone browser: Emscripten's HTML5 API on the page's one canvas, WebGL 2 (the renderer's GLES 3.0
// path), the first finger as the primary pointer and the mouse as well, Escape and the browser's back
// gesture as the back key, the page hidden as focus loss. The canvas fills the page in device pixels,
// the safe area comes from the page's insets. Frames are the browser's animation frames: Run hands the
// frame step to them and returns, so nothing here sleeps. The data folder lives in IndexedDB and is
// synced after every frame that wrote into it and whenever the page is hidden.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/platform/Backend.h"

namespace engine {

class WebBackend : public PlatformBackend {
public:
    ~WebBackend() override;
    const char* name() const override { return "web"; }
    bool Init(const PlatformConfig& config) override;
    void PollEvents() override;
    bool quitRequested() const override { return false; }  // a page is closed, never quit
    double FrameSeconds() override;
    void Present() override;
    void Shutdown() override;
    bool hasGraphics() const override { return _context != 0; }
    bool SaveScreenshot(const std::string& path) override;
    void ShowLoading(float progress) override;
    void Run(const std::function<bool()>& step, const std::function<void()>& done) override;

    // Called by the HTML5 callbacks (and the page's back gesture) on the main thread between frames.
    void OnPointer(int kind, float cssX, float cssY);
    void OnBack();
    void OnHidden(bool hidden);
    void OnPageHide();
    void OnTouch(int kind, std::int64_t finger, float cssX, float cssY);
    void UpdateSizes();

private:
    std::intptr_t _context = 0;
    double _lastNow = 0;
    double _cssToPixels = 1;
    std::int64_t _finger = -1;
    bool _mouseDown = false;
    bool _loaded = false;  // the page has hidden its loading bar
    std::function<bool()> _step;
    std::function<void()> _done;
};

}  // namespace engine
