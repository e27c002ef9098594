#pragma once
// Headless device: moves the mixer on by the frame's worth of audio without mixing it (nobody
// listens), so sources finish, transitions progress and isPlaying() tells the truth without any
// sound hardware.

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(AudioMixer& mixer);
    const char* name() const override { return "null"; }
    void Advance(double seconds) override;

private:
    AudioMixer& _mixer;
    double _pendingFrames = 0.0;
};

}  // namespace engine
