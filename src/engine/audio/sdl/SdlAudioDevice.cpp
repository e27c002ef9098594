/*
 * Opens SDL's default output and lets its audio thread pull the master mix through Callback. The
 * device holds a reference to the mixer, so the mixer must outlive it.
 */
#include "engine/audio/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

void SdlAudioDevice::ForgetThread() { SDL_TLSCleanup(); }

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(AudioMixer& mixer, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(mixer));
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 512;  // ~10.7 ms: low enough latency for hits, safe on phones
    want.callback = &SdlAudioDevice::Callback;
    // SDL keeps this raw pointer, so the object stays on the heap at one address until the device
    // is closed.
    want.userdata = device.get();
    SDL_AudioSpec have{};
    device->_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->_device == 0) {
        error = SDL_GetError();
        // The destructor skips its own quit while _device is 0, so the subsystem is released just
        // once here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; callbacks start from here.
    SDL_PauseAudioDevice(device->_device, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);  // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::Callback(void* user, unsigned char* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // SDL counts bytes, the mixer frames: 4096 bytes of float stereo are 4096 / 8 = 512 frames.
    self->_mixer.Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels));
}

}  // namespace engine
