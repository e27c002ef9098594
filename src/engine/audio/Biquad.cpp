/*
 * Computes second-order filter coefficients and runs them over interleaved samples, with each
 * channel keeping its own two history values.
 */
#include "engine/audio/Biquad.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numbers>

namespace engine {

BiquadCoefficients BiquadCoefficients::Make(BiquadType type, double cutoffHz, double q, double sampleRate) {
    // Keeps the cut-off below half the sample rate: at 44100 Hz the limit is 21609, so 22000
    // becomes 21609, while at 48000 Hz it passes unchanged.
    const double f0 = std::clamp(cutoffHz, 1.0, 0.49 * sampleRate);
    const double w0 = 2.0 * std::numbers::pi * f0 / sampleRate;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * std::max(q, 0.05));
    double b0 = 0, b1 = 0, b2 = 0;
    switch (type) {
        case BiquadType::LowPass: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
        case BiquadType::HighPass: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
        case BiquadType::BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    // Greater than 1, since the clamps above keep alpha positive, so dividing by it is well
    // defined.
    const double a0 = 1 + alpha;
    BiquadCoefficients c;
    c.b0 = b0 / a0; c.b1 = b1 / a0; c.b2 = b2 / a0;
    c.a1 = -2 * cw / a0; c.a2 = (1 - alpha) / a0;
    return c;
}

void Biquad::Reset() {
    // Old history would otherwise ring on into the next sound.
    std::fill(std::begin(_z1), std::end(_z1), 0.0);
    std::fill(std::begin(_z2), std::end(_z2), 0.0);
}

void Biquad::Process(float* samples, int frames, int channels) {
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            float& s = samples[f * channels + c];
            s = ProcessSample(s, c);
        }
}

}  // namespace engine
