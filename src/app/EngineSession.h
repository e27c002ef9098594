#pragma once
// Starting and stopping the engine as the program does, shared by the program and by scenario
// tests: an empty world and clock, a content folder, a data folder with its settings store, the
// scene list and every installed service.
#include <string>

namespace engine {
class PlatformBackend;
}

namespace app {

struct EngineSetup {
    std::string contentRoot;
    std::string dataDir;
    bool headless = true;
    engine::PlatformBackend* backend = nullptr;  // null: headless, no graphics
    std::string captureAudioPath;
};

// Throws engine::ContentError when the content folder is broken.
void StartEngine(const EngineSetup& setup);
// Ends the scene and the services; the settings are saved and stay readable.
void StopEngine();
// The game's statics that outlive a scene (the run's totals and flags, the single-instance
// references, the gesture flags) back to what a fresh process has. StartEngine calls it; a test
// that runs several programs in one process starts each from here.
void ResetRunState();

}  // namespace app
