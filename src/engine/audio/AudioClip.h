#pragma once
// A sound held in memory: 16-bit PCM at the mixer rate, mono or interleaved stereo (half the
// memory of float; the music alone is megabytes). Clips louder than full scale keep their level
// through a per-clip scale.
// Clips are immutable once built, so the audio thread reads them without locks. Ownership:
// whoever builds a clip (normally AudioLibrary) keeps it alive for as long as any mixer may play it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace engine {

inline constexpr int kAudioSampleRate = 48000;

// An asset, so that content files name clips by path ("assets/sounds/coin_1") in fields.
class AudioClip : public Asset {
public:
    // samples are interleaved when channels == 2; their rate must be kAudioSampleRate. They are
    // stored as 16-bit values.
    AudioClip(std::string name, int channels, std::vector<float> samples);

    // Converts any rate and channel count (more than two channels keep the first two) to the
    // mixer's format, resampling with cubic interpolation.
    static AudioClip FromPcm(std::string name, int channels, int sampleRate, const std::vector<float>& samples);

    const std::string& name() const { return _name; }
    int channels() const { return _channels; }
    std::size_t frames() const { return _frames; }
    float length() const { return static_cast<float>(_frames) / kAudioSampleRate; }
    // Interleaved 16-bit values; sample = value * sampleScale().
    const std::int16_t* pcm() const { return _pcm.data(); }
    float sampleScale() const { return _scale; }
    float sample(std::size_t index) const { return static_cast<float>(_pcm[index]) * _scale; }
    // The samples as float (a copy).
    std::vector<float> samples() const;

private:
    std::string _name;
    int _channels;
    std::size_t _frames;
    std::vector<std::int16_t> _pcm;
    float _scale = 1.0f / 32767.0f;
};

}  // namespace engine
