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
};

bool RegisterService(ServiceInfo info);
void InstallServices(const ServiceContext& context);
void ShutdownServices();

}  // namespace engine

#define REGISTER_SERVICE(id, ...) static const bool pd_service_##id = ::engine::RegisterService(::engine::ServiceInfo{__VA_ARGS__})
