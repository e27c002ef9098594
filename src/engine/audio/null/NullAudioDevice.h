#pragma once
// Headless device: renders the frame's worth of audio and discards it, so sources finish,
// transitions progress and isPlaying() tells the truth without any sound hardware.
#include <vector>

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
    std::vector<float> _scratch;
};

}  // namespace engine
