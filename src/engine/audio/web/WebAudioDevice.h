#pragma once
// The browser's sound output: a Web Audio context at the mixer's rate whose script node pulls the
// master mix on the page's main thread (a build without threads has no other), a buffer ahead of
// what is heard. Browsers hold audio until the first touch or key, so the context resumes then.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class WebAudioDevice : public AudioDevice {
public:
    static std::unique_ptr<WebAudioDevice> Open(AudioMixer& mixer, std::string& error);
    ~WebAudioDevice() override;
    const char* name() const override { return "web"; }
    bool realTime() const override { return true; }
    // Renders `frames` interleaved stereo frames for the page's script node.
    float* Render(int frames);

private:
    explicit WebAudioDevice(AudioMixer& mixer) : _mixer(mixer) {}
    AudioMixer& _mixer;
    std::vector<float> _buffer;
};

}  // namespace engine
