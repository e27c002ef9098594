#pragma once
// Process-wide application facts: frame-rate target, version, the data folder, quitting, focus.
#include <string>

#include "engine/core/Event.h"

namespace engine {

class Application {
public:
    static inline int targetFrameRate = -1;
    // Set for benchmarks (--uncapped): frames run as fast as they can, whatever the target says.
    static inline bool uncapped = false;
    static std::string version();
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();
    static inline bool isFocused = true;
    // Raised when the app loses focus or goes to the background (true) and when it comes back (false).
    static Event<bool> focusChanged;
};

}  // namespace engine
