#pragma once
// The SDL2 audio device: 48 kHz float stereo, pulled by SDL's audio thread, which calls only
// AudioMixer::Render. SDL converts if the hardware wants another format.
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice final : public AudioDevice {
public:
    // Null when SDL's audio cannot start or no device opens; `error` then says why.
    static std::unique_ptr<SdlAudioDevice> Open(AudioMixer& mixer, std::string& error);
    ~SdlAudioDevice() override;
    // SDL keeps per-thread state for threads it did not make and frees it only when asked.
    static void ForgetThread();

    const char* name() const override { return "sdl"; }
    bool realTime() const override { return true; }

private:
    SdlAudioDevice(AudioMixer& mixer) : _mixer(mixer) {}
    static void Callback(void* user, unsigned char* stream, int bytes);

    AudioMixer& _mixer;
    unsigned int _device = 0;
};

}  // namespace engine
