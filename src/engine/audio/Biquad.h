#pragma once
// Second-order IIR filter with the coefficient formulas of Robert Bristow-Johnson's
// "Audio EQ Cookbook". Transposed direct form II in double precision: cut-offs near 10 Hz at
// 48 kHz lose too much precision in float.
namespace engine {

enum class BiquadType { LowPass, HighPass, BandPass };

struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // normalised by a0

    // cutoffHz is clamped into (1 Hz, 0.49 * sampleRate); q must be positive.
    static BiquadCoefficients Make(BiquadType type, double cutoffHz, double q, double sampleRate);
};

class Biquad {
public:
    static constexpr int kMaxChannels = 2;

    void SetCoefficients(const BiquadCoefficients& c) { _c = c; }
    const BiquadCoefficients& coefficients() const { return _c; }
    void Reset();

    float ProcessSample(float x, int channel) {
        const double y = _c.b0 * x + _z1[channel];
        _z1[channel] = _c.b1 * x - _c.a1 * y + _z2[channel];
        _z2[channel] = _c.b2 * x - _c.a2 * y;
        return static_cast<float>(y);
    }
    // In place over interleaved frames.
    void Process(float* samples, int frames, int channels);

private:
    BiquadCoefficients _c;
    double _z1[kMaxChannels] = {0, 0};
    double _z2[kMaxChannels] = {0, 0};
};

}  // namespace engine
