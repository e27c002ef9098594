#pragma once
// A sound held in memory: 16-bit PCM at the mixer rate, mono or interleaved stereo (half the
// memory of float; the music alone is megabytes). Clips louder than full scale keep their level
// through a per-clip scale.
// Clips are immutable once built, so the audio thread reads them without locks. A clip may also
// be made before its samples (music rendered beside the main thread): its name and length are
// known at once, it plays as silence that keeps time, and Fill publishes the samples exactly once.
// Ownership: whoever builds a clip (normally AudioLibrary) keeps it alive for as long as any mixer
// may play it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/LosslessPcm.h"

#include "engine/core/Assets.h"

namespace engine {

inline constexpr int kAudioSampleRate = 48000;

// An asset, so that content files name clips by path ("assets/sounds/coin_1") in fields.
class AudioClip : public Asset {
public:
    // samples are interleaved when channels == 2; their rate must be kAudioSampleRate. They are
    // stored as 16-bit values.
    AudioClip(std::string name, int channels, std::vector<float> samples);
    // A clip whose samples come later through Fill; until then it is not ready.
    AudioClip(std::string name, int channels, std::size_t frames);
    AudioClip(AudioClip&& other) noexcept;
    AudioClip& operator=(AudioClip&& other) noexcept;

    // Gives a pending clip its samples; rendered must have this clip's channels and frames.
    // Throws std::invalid_argument when it does not, or when the clip is filled already.
    void Fill(AudioClip&& rendered);
    // True once the samples are there (always for clips built from samples). Any thread.
    bool ready() const { return _ready.load(std::memory_order_acquire); }
    // Blocks until the samples are there.
    void WaitReady() const;
    // Asks for a pending clip's samples: set by the mixer when a voice plays the clip before they
    // are there, or by a scene that will play it soon (music renders only once wanted, see
    // AudioLibrary). Any thread.
    void MarkWanted() const { _wanted.store(true, std::memory_order_relaxed); }
    bool wanted() const { return _wanted.load(std::memory_order_relaxed); }

    // Converts any rate and channel count (more than two channels keep the first two) to the
    // mixer's format, resampling with cubic interpolation.
    static AudioClip FromPcm(std::string name, int channels, int sampleRate, const std::vector<float>& samples);

    const std::string& name() const { return _name; }
    int channels() const { return _channels; }
    std::size_t frames() const { return _frames; }
    float length() const { return static_cast<float>(_frames) / kAudioSampleRate; }
    // Interleaved 16-bit values, coded losslessly; sample = value * sampleScale(). These wait for a
    // pending clip's samples; the mixer asks ready() first, so it never waits.
    const LosslessPcm& pcm() const { WaitReady(); return _pcm; }
    float sampleScale() const { WaitReady(); return _scale; }
    // One value (decodes its block: for many, samples()).
    float sample(std::size_t index) const { WaitReady(); return static_cast<float>(_pcm.At(index)) * _scale; }
    // The samples as float (a copy).
    std::vector<float> samples() const;

private:
    std::string _name;
    int _channels;
    std::size_t _frames;
    LosslessPcm _pcm;
    float _scale = 1.0f / 32767.0f;
    std::atomic<bool> _ready{true};
    mutable std::atomic<bool> _wanted{false};
};

}  // namespace engine
