#pragma once
// GPU drawing without a display: an EGL context with no surface (Mesa's surfaceless platform, or
// the first EGL device) drawing into a multisampled framebuffer of the configured size. Frames stand
// for exactly 1/60 s like headless runs, so screenshots are a pure function of content and input.
#include <string>
#include <vector>

#include "engine/platform/Backend.h"

namespace engine {

class OffscreenBackend : public PlatformBackend {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    ~OffscreenBackend() override;
    const char* name() const override { return "offscreen"; }
    bool Init(const PlatformConfig& config) override;
    void PollEvents() override {}
    bool quitRequested() const override { return false; }
    double FrameSeconds() override { return kFrameSeconds; }
    // Waits for the frame to be drawn, so frame times measure the drawing too.
    void Present() override;
    void Shutdown() override;
    bool hasGraphics() const override { return _context != nullptr; }
    bool SaveScreenshot(const std::string& path) override;

    // The last drawn frame, RGBA8 rows top to bottom.
    bool ReadFrame(std::vector<unsigned char>& rgba, int& width, int& height);
    // Why Init failed ("" when it did not).
    const std::string& error() const { return _error; }
    // What was opened, for logs: "OpenGL 4.5 (Core Profile) Mesa … / llvmpipe".
    const std::string& description() const { return _description; }

    int samples = 4;  // multisampling of the frame; 0 turns it off

private:
    bool Fail(const std::string& why);
    bool MakeTargets(int width, int height);
    void FreeTargets();
    void* _display = nullptr;
    void* _context = nullptr;
    unsigned _fbo = 0, _color = 0, _depth = 0;      // what cameras draw into
    unsigned _resolveFbo = 0, _resolveColor = 0;    // single-sampled copy for reading
    int _width = 0, _height = 0;
    std::string _error, _description;
};

}  // namespace engine
