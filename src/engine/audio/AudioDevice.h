#pragma once
// Where the master mix goes. A device starts pulling from its mixer when built and stops when
// destroyed; destroy it before the mixer.
//
// Real devices (SDL) pull on their own audio thread. Headless devices (null, capture) have no
// clock of their own: the main loop calls Advance(frameSeconds) each frame and they render that
// much audio at once, so a headless run hears exactly what its game time says.
#include <memory>
#include <string>

#include "engine/audio/AudioLog.h"

namespace engine {

class AudioMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;
    virtual bool realTime() const { return false; }
    // Headless devices render `seconds` of audio now; real devices ignore it.
    virtual void Advance(double seconds) { (void)seconds; }
};

// The command line's say: --capture-audio PATH wins, then --headless; otherwise the SDL device,
// falling back to the null device with one warning when no device can be opened.
struct AudioDeviceChoice {
    bool headless = false;
    std::string capturePath;
};

std::unique_ptr<AudioDevice> CreateAudioDevice(const AudioDeviceChoice& choice, AudioMixer& mixer, const AudioLogSink& log = {});

// Called last on a thread of our own that opened a device: what the device library kept for that
// thread (its error text) would otherwise outlive it.
void ForgetAudioDeviceThread();

}  // namespace engine
