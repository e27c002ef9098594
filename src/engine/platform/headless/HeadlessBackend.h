#pragma once
// No window, no GPU, no audio device: every frame stands for exactly 1/60 s, so a headless run is a
// pure function of content, seed and input.
#include "engine/platform/Backend.h"

namespace engine {

class HeadlessBackend : public PlatformBackend {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    const char* name() const override { return "headless"; }
    bool Init(const PlatformConfig& config) override;
    void PollEvents() override {}
    bool quitRequested() const override { return false; }
    double FrameSeconds() override { return kFrameSeconds; }
    void Present() override {}
    void Shutdown() override {}
};

}  // namespace engine
