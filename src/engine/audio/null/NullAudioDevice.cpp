/*
 * Turns elapsed time into whole frames and skips the mixer forward by them in steps of at most one
 * block.
 */
#include "engine/audio/null/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

NullAudioDevice::NullAudioDevice(AudioMixer& mixer) : _mixer(mixer) {}

void NullAudioDevice::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    _pendingFrames += seconds * kAudioSampleRate;
    auto frames = static_cast<long long>(std::floor(_pendingFrames));
    // Keeps the part of a frame not yet skipped, so many short steps add up to the right time.
    _pendingFrames -= static_cast<double>(frames);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<long long>(frames, AudioMixer::kBlockFrames));
        _mixer.Skip(n);
        frames -= n;
    }
}

}  // namespace engine
