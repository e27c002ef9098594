#pragma once
// Engine services (physics, rendering, audio, UI, …) install themselves: each library registers an
// installer in its own source file, and the application runs them all, in order, once the platform
// is up. A service that cannot start (no audio device) logs a warning and falls back.
#include <functional>
#include <string>

namespace engine {

class PlatformBackend;

struct ServiceContext {
    bool headless = true;
    PlatformBackend* backend = nullptr;  // the running platform (window, offscreen or headless)
    bool hasGraphics = false;            // a GL context is current
    std::string captureAudioPath;        // --capture-audio
};

struct ServiceInfo {
    std::string name;
    int order = 0;  // lower installs first, shuts down last
    std::function<void(const ServiceContext&)> install;
    std::function<void()> shutdown;
    // A service whose content is read over several frames (where there are no threads) does one
    // bounded piece of it per call and returns its progress, 1 once it is ready. Null: ready at install.
    std::function<float()> stepLoading = nullptr;
    // Content the service can read before the platform is up, beside the window's start on one
    // worker (the main thread keeps its core); its install takes the result, or reads afresh when
    // the content folder differs. Null: nothing to read ahead.
    std::function<void(const std::string& contentRoot)> prefetch = nullptr;
};

bool RegisterService(ServiceInfo info);
// Starts every service's prefetch; only where there are threads (a page has one).
void PrefetchServices(const std::string& contentRoot);
void InstallServices(const ServiceContext& context);
void ShutdownServices();
// One piece of the first installed service still loading; the progress of them all (1: every
// service is ready, and the first scene may load). Throws what the service throws (ContentError).
float StepServiceLoading();

}  // namespace engine

#define REGISTER_SERVICE(id, ...) static const bool pd_service_##id = ::engine::RegisterService(::engine::ServiceInfo{__VA_ARGS__})
