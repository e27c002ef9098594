#pragma once
// The running audio engine of the program: installed once the platform is up (device chosen from
// the command line: --capture-audio, headless null device, or the sound card), updated every frame
// with game time for snapshot transitions. Null in programs and tests that did not install it.
#include "engine/audio/AudioSystem.h"

namespace engine {

class AudioService {
public:
    static AudioSystem* system();
    static AudioMixer* mixer();
    // Installs the audio engine on the given content folder (throws ContentError on bad content).
    // Where there are no threads it only starts reading: StepLoading reads one piece per call and
    // installs the engine once all is read (returning 1; the progress 0 … 1 until then).
    static void Install(const std::string& contentDir, bool headless, const std::string& capturePath);
    // Starts reading the clip library of that content folder on one worker, for Install to take
    // (errors surface from Install, as if read there). Nothing where there are no threads.
    static void Prefetch(const std::string& contentDir);
    static float StepLoading();
    static void Shutdown();
};

}  // namespace engine
