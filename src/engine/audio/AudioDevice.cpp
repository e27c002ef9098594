/*
 * Picks the output for a mixer at run time from the choice and at compile time from the platform
 * macros. Each path that returns yields a device, because a failed open is logged and ends in the
 * null device, so callers need no null check.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/capture/CaptureAudioDevice.h"
#include "engine/audio/null/NullAudioDevice.h"
#if PD_AUDIO_HAS_SDL
#include "engine/audio/sdl/SdlAudioDevice.h"
#endif
#if PD_AUDIO_HAS_WEB
#include "engine/audio/web/WebAudioDevice.h"
#endif

namespace engine {

std::unique_ptr<AudioDevice> CreateAudioDevice(const AudioDeviceChoice& choice, AudioMixer& mixer, const AudioLogSink& log) {
    if (!choice.capturePath.empty()) {
        CaptureAudioDevice::Options options;
        options.path = choice.capturePath;
        return std::make_unique<CaptureAudioDevice>(mixer, options, log);
    }
    if (choice.headless) return std::make_unique<NullAudioDevice>(mixer);
#if PD_AUDIO_HAS_WEB
    // Web is tested first, so it wins when both macros are set, and SDL is then not tried.
    std::string error;
    if (auto device = WebAudioDevice::Open(mixer, error)) return device;
    AudioLogWrite(log, AudioLogLevel::Warning, "no audio device (" + error + "); the game continues without sound");
#elif PD_AUDIO_HAS_SDL
    std::string error;
    if (auto device = SdlAudioDevice::Open(mixer, error)) return device;
    AudioLogWrite(log, AudioLogLevel::Warning, "no audio device (" + error + "); the game continues without sound");
#else
    AudioLogWrite(log, AudioLogLevel::Warning, "built without an audio device; the game continues without sound");
#endif
    return std::make_unique<NullAudioDevice>(mixer);
}

// Uses the same condition as the SDL branch above; in other builds there is nothing to forget.
void ForgetAudioDeviceThread() {
#if PD_AUDIO_HAS_SDL && !PD_AUDIO_HAS_WEB
    SdlAudioDevice::ForgetThread();
#endif
}

}  // namespace engine
