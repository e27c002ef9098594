/*
 * Turns elapsed time into whole frames, pulls them from the mixer block by block and passes each
 * block to the WAV writer and, if asked, to memory. Advance does the time conversion and
 * RenderFrames the work, so a caller may use either. Finish, also run by the destructor, closes
 * the file.
 */
#include "engine/audio/capture/CaptureAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

CaptureAudioDevice::CaptureAudioDevice(AudioMixer& mixer, Options options, AudioLogSink log)
    : _mixer(mixer), _options(std::move(options)), _log(std::move(log)),
      _scratch(static_cast<std::size_t>(AudioMixer::kBlockFrames * AudioMixer::kChannels)) {
    if (!_options.path.empty() && !_wav.Open(_options.path, _options.format, AudioMixer::kChannels, kAudioSampleRate))
        AudioLogWrite(_log, AudioLogLevel::Error, "cannot write the audio capture '" + _options.path + "'");
}

CaptureAudioDevice::~CaptureAudioDevice() { Finish(); }

void CaptureAudioDevice::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    // The fraction of a frame left over is carried to the next call, so rounding does not add up
    // to drift. At 48 kHz, steps of 1/90 s are 533.33 frames: 533 are rendered and 0.33 waits.
    _pendingFrames += seconds * kAudioSampleRate;
    const double whole = std::floor(_pendingFrames);
    _pendingFrames -= whole;
    RenderFrames(static_cast<std::size_t>(whole));
}

void CaptureAudioDevice::RenderFrames(std::size_t frames) {
    if (_options.keepInMemory) _samples.reserve(_samples.size() + frames * AudioMixer::kChannels);
    while (frames > 0) {
        // The scratch buffer holds one block, so longer requests are split.
        const int n = static_cast<int>(std::min<std::size_t>(frames, AudioMixer::kBlockFrames));
        _mixer.Render(_scratch.data(), n);
        const auto count = static_cast<std::size_t>(n * AudioMixer::kChannels);
        // Does nothing when no file is open, which is how memory-only capture works.
        _wav.Write(_scratch.data(), static_cast<std::size_t>(n));
        if (_options.keepInMemory) _samples.insert(_samples.end(), _scratch.begin(), _scratch.begin() + static_cast<std::ptrdiff_t>(count));
        frames -= static_cast<std::size_t>(n);
        _framesRendered += static_cast<std::size_t>(n);
    }
}

bool CaptureAudioDevice::Finish() {
    if (!_wav.isOpen()) return true;
    if (_wav.Close()) return true;
    AudioLogWrite(_log, AudioLogLevel::Error, "the audio capture '" + _options.path + "' could not be written completely");
    return false;
}

}  // namespace engine
