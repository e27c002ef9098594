#pragma once
// A sound held in memory: 32-bit float PCM at the mixer rate, mono or interleaved stereo.
// Clips are immutable once built, so the audio thread reads them without locks. Ownership:
// whoever builds a clip (normally AudioLibrary) keeps it alive for as long as any mixer may play it.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace engine {

inline constexpr int kAudioSampleRate = 48000;

// An asset, so that content files name clips by path ("assets/sounds/coin_1") in fields.
class AudioClip : public Asset {
public:
    // samples are interleaved when channels == 2; their rate must be kAudioSampleRate.
    AudioClip(std::string name, int channels, std::vector<float> samples);

    // Converts any rate and channel count (more than two channels keep the first two) to the
    // mixer's format, resampling with cubic interpolation.
    static AudioClip FromPcm(std::string name, int channels, int sampleRate, const std::vector<float>& samples);

    const std::string& name() const { return _name; }
    int channels() const { return _channels; }
    std::size_t frames() const { return _frames; }
    float length() const { return static_cast<float>(_frames) / kAudioSampleRate; }
    const float* data() const { return _samples.data(); }
    const std::vector<float>& samples() const { return _samples; }

private:
    std::string _name;
    int _channels;
    std::size_t _frames;
    std::vector<float> _samples;
};

}  // namespace engine
