#include "engine/audio/AudioSystem.h"

namespace engine {

AudioSystem::AudioSystem(const Options& options) : _library(options.log) {
    _library.Load(options.contentDir);
    // A capture is compared sample for sample, so it must not depend on when the music is ready.
    if (!options.device.capturePath.empty()) _library.FinishRendering();
    _mixer = std::make_unique<AudioMixer>(_library.mixerDefinition(), options.log);
    _device = CreateAudioDevice(options.device, *_mixer, options.log);
}

void AudioSystem::Update(float gameDeltaSeconds, float unscaledDeltaSeconds) {
    _mixer->Update(gameDeltaSeconds);
    _device->Advance(unscaledDeltaSeconds);
}

}  // namespace engine
