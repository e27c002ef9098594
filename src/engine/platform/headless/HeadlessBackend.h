#pragma once
// No window, no GPU, no audio device: every frame stands for exactly 1/60 s (unless a run sets its
// own frame clock), so a headless run is a pure function of content, seed and input.
#include <functional>

#include "engine/platform/Backend.h"

namespace engine {

class HeadlessBackend : public PlatformBackend {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    const char* name() const override { return "headless"; }
    bool Init(const PlatformConfig& config) override;
    void PollEvents() override {}
    bool quitRequested() const override { return false; }
    // A run that must see a device's uneven frame times (a bot at 40-60 fps) sets this: it gives
    // each frame's seconds from the frame's number (0 first), still a pure function. Empty: 1/60 s.
    static inline std::function<double(long frame)> frameClock;
    double FrameSeconds() override { return frameClock ? frameClock(_frames++) : kFrameSeconds; }
    void Present() override {}
    void Shutdown() override {}

private:
    long _frames = 0;
};

}  // namespace engine
