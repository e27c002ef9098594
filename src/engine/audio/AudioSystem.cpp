#include "engine/audio/AudioSystem.h"

#include "engine/core/Tasks.h"

namespace engine {

namespace {
// Sample frames of music work per frame where the music renders on the main thread: a few
// milliseconds of a phone's browser.
constexpr std::size_t kMusicPiece = 1 << 17;
}  // namespace

AudioSystem::AudioSystem(const Options& options) : _library(options.log) {
    _library.Load(options.contentDir);
    Start(options);
}

AudioSystem::AudioSystem(const Options& options, AudioLibraryLoader& loaded) : _library(options.log) {
    _library.Adopt(loaded);
    Start(options);
}

void AudioSystem::Start(const Options& options) {
    // A capture is compared sample for sample, so it must not depend on when the music is ready.
    if (!options.device.capturePath.empty()) _library.FinishRendering();
    _mixer = std::make_unique<AudioMixer>(_library.mixerDefinition(), options.log);
    _device = CreateAudioDevice(options.device, *_mixer, options.log);
}

void AudioSystem::Update(float gameDeltaSeconds, float unscaledDeltaSeconds) {
    _library.RenderWanted();
    if (!kHasThreads) _library.StepRendering(kMusicPiece);
    _mixer->Update(gameDeltaSeconds);
    _device->Advance(unscaledDeltaSeconds);
}

}  // namespace engine
