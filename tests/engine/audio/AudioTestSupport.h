/*
 * Makes test clips, runs a mixer into memory and turns the captured samples into numbers a test
 * can compare. A rig steps the mixer and pulls each frame's audio; a test notes the frame position
 * before an action, runs on, and cuts the left channel out of the interleaved capture from there.
 * Energy, largest jump or band power is then taken from that stretch, and ratios of energies or
 * powers go through Db. Spectra need at least 4096 frames, as a shorter stretch yields zero power.
 */
#pragma once
// Measuring captured mixes: test clips, energies, spectra and a small rig of mixer + capture.
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/capture/CaptureAudioDevice.h"

namespace engine::test {

// The wave starts at phase zero. When hz times seconds is whole, as with 150 Hz for 1 s, the end
// meets the start and the clip loops without a step.
inline AudioClip Sine(float hz, float seconds, float amplitude = 0.5f, const std::string& name = "sine") {
    std::vector<float> s(static_cast<std::size_t>(seconds * kAudioSampleRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / kAudioSampleRate);
    return AudioClip(name, 1, std::move(s));
}

inline AudioClip WhiteNoise(float seconds, float amplitude = 0.25f, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> s(static_cast<std::size_t>(seconds * kAudioSampleRate));
    for (float& v : s) v = d(rng);
    return AudioClip("noise", 1, std::move(s));
}

// Left channel of interleaved stereo, frames [from, to).
inline std::vector<float> Left(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    std::vector<float> out;
    for (std::size_t f = from; f < to && 2 * f < stereo.size(); ++f) out.push_back(stereo[2 * f]);
    return out;
}

// A sum, not a mean: it grows with length, so compare stretches of equal size. It is zero only if
// every sample is.
inline double Energy(const std::vector<float>& x) {
    double e = 0;
    for (float v : x) e += static_cast<double>(v) * v;
    return e;
}

// Takes a ratio of powers, not amplitudes. The lower limit turns a ratio of zero into -300 dB
// instead of minus infinity.
inline double Db(double ratio) { return 10.0 * std::log10(std::max(ratio, 1e-30)); }

inline float MaxJump(const std::vector<float>& x) {
    float m = 0;
    for (std::size_t i = 1; i < x.size(); ++i) m = std::max(m, std::abs(x[i] - x[i - 1]));
    return m;
}

// Has to be a power of two for the FFT below. At 48000 Hz bins lie 11.7 Hz apart, so the band 200
// to 240 Hz holds three of them.
inline constexpr std::size_t kFftSize = 4096;
inline double BinHz(std::size_t k) { return static_cast<double>(k) * kAudioSampleRate / kFftSize; }

// Power per FFT bin (0 .. kFftSize/2), averaged over half-overlapping Hann-windowed frames.
inline std::vector<double> PowerSpectrum(const std::vector<float>& x) {
    constexpr std::size_t n = kFftSize;
    std::vector<double> power(n / 2 + 1, 0.0);
    int frames = 0;
    for (std::size_t start = 0; start + n <= x.size(); start += n / 2, ++frames) {
        std::vector<std::complex<double>> a(n);
        for (std::size_t i = 0; i < n; ++i)
            a[i] = x[start + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (n - 1)));
        // Puts the samples in bit-reversed order, counting j up from its top bit; with 8 points, 1
        // swaps with 4 and 3 with 6. Testing i < j swaps each pair once, not back again.
        for (std::size_t i = 1, j = 0; i < n; ++i) {
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(a[i], a[j]);
        }
        for (std::size_t len = 2; len <= n; len <<= 1) {
            const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
            for (std::size_t i = 0; i < n; i += len) {
                std::complex<double> wk = 1;
                for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                    const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                }
            }
        }
        for (std::size_t k = 0; k <= n / 2; ++k) power[k] += std::norm(a[k]);
    }
    // Without a full frame the count is 0, and dividing by 1 keeps the zeros from becoming NaN.
    for (double& p : power) p /= std::max(frames, 1);
    return power;
}

// Power in [loHz, hiHz).
inline double BandPower(const std::vector<float>& x, double loHz, double hiHz) {
    const auto power = PowerSpectrum(x);
    double total = 0;
    for (std::size_t k = 0; k < power.size(); ++k)
        if (BinHz(k) >= loHz && BinHz(k) < hiHz) total += power[k];
    return total;
}

// Mixer with the game's default layout, rendered by a capture device that keeps the mix in memory.
struct Rig {
    // Must stay declared before the capture device, which is constructed from it.
    AudioMixer mixer;
    CaptureAudioDevice capture;
    explicit Rig(const AudioMixerDefinition& d = AudioMixerDefinition::Default())
        : mixer(d, [](int, const std::string&) {}), capture(mixer, {"", WavFormat::Float32, true}) {}

    // Runs `seconds` of game frames at 60 per second: mixer update, then that frame's audio.
    void Run(double seconds) {
        // Rounds to whole game frames: 0.25 s is 15 frames, or 12000 audio frames.
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) {
            mixer.Update(1.0f / 60.0f);
            capture.Advance(1.0 / 60.0);
        }
    }
    std::size_t now() const { return capture.framesRendered(); }
    std::vector<float> LeftSince(std::size_t from) const { return Left(capture.samples(), from, capture.framesRendered()); }
    AudioMixerGroup* group(const char* name) const { return mixer.FindGroup(name); }
};

}  // namespace engine::test
