#include "engine/audio/AudioSystem.h"

#include "engine/core/LaunchTimeline.h"
#include "engine/core/Tasks.h"

#include <chrono>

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
    LaunchTimeline::Mark("audio-content");
    _mixer = std::make_unique<AudioMixer>(_library.mixerDefinition(), options.log);
    // Headless devices keep the game's time and captures are compared sample for sample: those
    // open here. The sound card pulls on its own thread anyway, so it may as well open on one.
    if (kHasThreads && !options.device.headless && options.device.capturePath.empty()) {
        _opening = std::async(std::launch::async, [choice = options.device, mixer = _mixer.get(), log = options.log] {
            auto device = CreateAudioDevice(choice, *mixer, log);
            LaunchTimeline::Mark("audio-device");
            return device;
        });
        return;
    }
    _device = CreateAudioDevice(options.device, *_mixer, options.log);
    LaunchTimeline::Mark("audio-device");
}

void AudioSystem::Update(float gameDeltaSeconds, float unscaledDeltaSeconds) {
    _library.RenderWanted();
    if (!kHasThreads) _library.StepRendering(kMusicPiece);
    _mixer->Update(gameDeltaSeconds);
    if (_opening.valid() && _opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready) _device = _opening.get();
    if (_device) _device->Advance(unscaledDeltaSeconds);
}

}  // namespace engine
