/*
 * Keeps a table from platform name to factory and supplies the default screenshot refusal and
 * blocking frame loop.
 */
#include "engine/platform/Backend.h"

#include <map>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/FramePacer.h"

namespace engine {

namespace {
// A function-local static is built on first use, so registration during static initialisation
// finds a live map.
std::map<std::string, BackendFactory>& Factories() {
    static std::map<std::string, BackendFactory> factories;
    return factories;
}
}  // namespace

bool PlatformBackend::SaveScreenshot(const std::string& path) {
    Log::Warning(std::string("The ") + name() + " platform cannot take screenshots; " + path + " was not written.");
    return false;
}

void PlatformBackend::Run(const std::function<bool()>& step, const std::function<void()>& done) {
    FramePacer pacer;
    // The frame that ends the run is not paced, and the target rate is read afresh after each
    // step.
    while (step())
        if (needsFramePacing() && !Application::uncapped) pacer.Wait(Application::targetFrameRate);
    done();
}

void RegisterBackend(const std::string& name, BackendFactory factory) { Factories()[name] = std::move(factory); }

std::unique_ptr<PlatformBackend> CreateBackend(const std::string& name) {
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

}  // namespace engine
