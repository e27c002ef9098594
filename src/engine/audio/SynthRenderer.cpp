/*
 * Turns layered sound descriptions into float samples. RenderLayer is the core: it runs a layer's
 * oscillators block by block through filter, pan, envelope and drive, and adds the result to a
 * stereo buffer it does not clear. Render uses it for a single sound, then applies a straight
 * echo, folds to mono if asked, and sets level and fade. For loops, the caller renders the notes
 * itself and gets a circular echo from ShapeLoopEcho, then LoopEchoPass over a wet buffer that
 * starts at zero.
 */
#include "engine/audio/SynthRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/Biquad.h"

namespace engine {
namespace {

constexpr float kSr = static_cast<float>(kAudioSampleRate);
constexpr std::size_t kControl = 16;

// Shape of decay and release: fast at first, then easing out, like a struck or plucked thing.
float EaseOut(float x) {
    constexpr float k = 5.0f;
    x = std::clamp(x, 0.0f, 1.0f);
    // Dividing by the value at 1 makes the curve end at 1; at x = 0.5 it has already reached about
    // 0.92.
    return (1.0f - std::exp(-k * x)) / (1.0f - std::exp(-k));
}

// With attack 0.1, decay 0.2 and sustain 0.5, time 0.2 is halfway through the decay: 1 - 0.5 *
// 0.92 = 0.54. A zero attack or decay is passed over without a division.
float EnvelopeHeld(const SynthEnvelope& e, float t) {
    if (t < e.attack) return e.attack > 0.0f ? t / e.attack : 1.0f;
    t -= e.attack;
    if (t < e.decay) return 1.0f + (e.sustain - 1.0f) * EaseOut(t / e.decay);
    return e.sustain;
}

float Envelope(const SynthEnvelope& e, float gate, float t) {
    if (t < gate) return EnvelopeHeld(e, t);
    if (e.release <= 0.0f) return 0.0f;
    const float x = (t - gate) / e.release;
    // The release falls from the level held at the gate, so a note let go during its attack does
    // not jump to the sustain level first.
    return x >= 1.0f ? 0.0f : EnvelopeHeld(e, gate) * (1.0f - EaseOut(x));
}

// Smooths a jump at the point where phase wraps: the correction rises from -1 to 0 over the first
// dt of the cycle and from 0 to 1 over the last. It is added for a jump up and subtracted for a
// jump down. With dt 0.01 and phase 0.005 it is -0.25.
float PolyBlep(float phase, float dt) {
    if (phase < dt) {
        const float x = phase / dt;
        return x + x - x * x - 1.0f;
    }
    if (phase > 1.0f - dt) {
        const float x = (phase - 1.0f) / dt;
        return x * x + x + x + 1.0f;
    }
    return 0.0f;
}

// sin(2*pi*turns) for turns in [0, 1), to within 4e-6: a Taylor series on the folded quarter wave.
// std::sin was a quarter of the time spent rendering the themes.
float SinTurns(float turns) {
    float y = 2.0f * turns;
    if (y >= 1.0f) y -= 2.0f;           // now sin(pi * y), y in [-1, 1)
    if (y > 0.5f) y = 1.0f - y;
    else if (y < -0.5f) y = -1.0f - y;  // |y| <= 0.5
    const float z = std::numbers::pi_v<float> * y;
    const float z2 = z * z;
    // The first term left out, z^11 / 11!, is about 3.6e-6 at the fold's edge, z = pi / 2; without
    // the fold the error would be far larger.
    return z * (1.0f + z2 * (-1.0f / 6 + z2 * (1.0f / 120 + z2 * (-1.0f / 5040 + z2 * (1.0f / 362880)))));
}

struct Rng {
    std::uint32_t s;
    float Next() {  // xorshift32, uniform in [-1, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

struct Oscillator {
    SynthWave wave;
    float duty;
    float phase = 0.0f;
    Rng rng{1};
    float p0 = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0;  // pink-noise filter state

    // count samples with the frequency gliding linearly from hz0 to hz1; the wave is chosen once
    // per block so the inner loops stay tight.
    void Fill(float* out, std::size_t count, float hz0, float hz1) {
        // Sample k gets k / count of the glide, so hz1 itself is left for the next block's first
        // sample: 100 to 116 Hz over 16 samples is 108 at k = 8. count must not be 0.
        const float inv = 1.0f / static_cast<float>(count);
        switch (wave) {
            case SynthWave::Sine:
                for (std::size_t k = 0; k < count; ++k) { out[k] = SinTurns(phase); Advance(hz0 + (hz1 - hz0) * static_cast<float>(k) * inv); }
                return;
            case SynthWave::Triangle:
                for (std::size_t k = 0; k < count; ++k) { out[k] = 1.0f - 4.0f * std::abs(phase - 0.5f); Advance(hz0 + (hz1 - hz0) * static_cast<float>(k) * inv); }
                return;
            case SynthWave::Noise:
                for (std::size_t k = 0; k < count; ++k) out[k] = rng.Next();
                return;
            default:
                for (std::size_t k = 0; k < count; ++k) out[k] = Next(hz0 + (hz1 - hz0) * static_cast<float>(k) * inv);
                return;
        }
    }
    void Advance(float hz) {
        // Less than half a turn per sample, so one subtraction is enough to bring phase back below
        // 1.
        phase += std::clamp(hz / kSr, 0.0f, 0.49f);
        if (phase >= 1.0f) phase -= 1.0f;
    }

    float Next(float hz) {
        const float dt = std::clamp(hz / kSr, 0.0f, 0.49f);
        float v = 0.0f;
        switch (wave) {
            case SynthWave::Sine: v = SinTurns(phase); break;
            case SynthWave::Triangle: v = 1.0f - 4.0f * std::abs(phase - 0.5f); break;
            case SynthWave::Saw: v = 2.0f * phase - 1.0f - PolyBlep(phase, dt); break;
            case SynthWave::Square: {
                // shifted is the phase counted from the falling edge: with duty 0.25, phase 0.25
                // gives 1.0, which wraps to 0.
                float shifted = phase + 1.0f - duty;
                shifted -= std::floor(shifted);
                // Minus the pulse's mean, so narrow pulses carry no offset into the mix.
                v = (phase < duty ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(shifted, dt) - (2.0f * duty - 1.0f);
                break;
            }
            case SynthWave::Noise: v = rng.Next(); break;
            case SynthWave::Pink: {
                // Paul Kellet's refined pink filter over white noise.
                const float w = rng.Next();
                p0 = 0.99886f * p0 + w * 0.0555179f;
                p1 = 0.99332f * p1 + w * 0.0750759f;
                p2 = 0.96900f * p2 + w * 0.1538520f;
                p3 = 0.86650f * p3 + w * 0.3104856f;
                p4 = 0.55000f * p4 + w * 0.5329522f;
                p5 = -0.7616f * p5 - w * 0.0168980f;
                v = (p0 + p1 + p2 + p3 + p4 + p5 + p6 + w * 0.5362f) * 0.11f;
                p6 = w * 0.115926f;
                break;
            }
        }
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        return v;
    }
};

// Single-precision twin of Biquad for rendering: layer cut-offs stay far above the range where
// float precision matters, and it halves the cost of the themes.
struct FastBiquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1[2] = {0, 0}, z2[2] = {0, 0};
    // Leaves z1 and z2 alone: RenderLayer sets the filter again as blocks go by, and clearing its
    // memory there would click.
    void Set(const BiquadCoefficients& c) {
        b0 = static_cast<float>(c.b0); b1 = static_cast<float>(c.b1); b2 = static_cast<float>(c.b2);
        a1 = static_cast<float>(c.a1); a2 = static_cast<float>(c.a2);
    }
    float Process(float x, int ch) {
        const float y = b0 * x + z1[ch];
        z1[ch] = b1 * x - a1 * y + z2[ch];
        z2[ch] = b2 * x - a2 * y;
        return y;
    }
};

BiquadType ToBiquad(SynthFilterType t) {
    switch (t) {
        case SynthFilterType::HighPass: return BiquadType::HighPass;
        case SynthFilterType::BandPass: return BiquadType::BandPass;
        default: return BiquadType::LowPass;
    }
}

}  // namespace

// Points must be in rising time. Between two of them the value is linear, and outside them the end
// value holds: (0, 100) and (2, 300) give 150 at 0.5. Two points at the same time make a jump.
float SynthCurve::At(float t) const {
    if (points.empty()) return 0.0f;
    if (t <= points.front().first) return points.front().second;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& [t1, v1] = points[i];
        if (t < t1) {
            const auto& [t0, v0] = points[i - 1];
            return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
        }
    }
    return points.back().second;
}

std::uint32_t SynthRenderer::SeedOf(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h ? h : 1u;
}

// A negative gate asks for the layer's own length. The layer's start is not included, so callers
// add it.
float SynthRenderer::LayerDuration(const SynthLayer& layer, float gate) {
    if (gate < 0.0f) gate = layer.length > 0.0f ? layer.length : layer.envelope.attack + layer.envelope.decay;
    return gate + layer.envelope.release;
}

// Adds one pitch of a layer to stereo from frame offset on. With wrap 0 it stops at the buffer's
// end. Otherwise positions run round the first wrap frames, and wrap must not exceed the buffer's
// frames, since that path has no bounds check.
void SynthRenderer::RenderLayer(const SynthLayer& layer, float baseHz, float gate, float gain, float pan, std::uint32_t seed,
                                std::vector<float>& stereo, std::size_t offset, std::size_t wrap) {
    if (gate < 0.0f) gate = layer.length > 0.0f ? layer.length : layer.envelope.attack + layer.envelope.decay;
    const auto frames = static_cast<std::size_t>(std::ceil(LayerDuration(layer, gate) * kSr));
    const std::size_t capacity = stereo.size() / 2;
    const int unison = std::clamp(layer.unison, 1, 8);
    std::vector<Oscillator> oscs;
    std::vector<float> detune, panOf;
    Rng phaseRng{seed ^ 0x9e3779b9u};
    for (int u = 0; u < unison; ++u) {
        Oscillator o{layer.wave, std::clamp(layer.duty, 0.01f, 0.99f)};
        o.rng.s = seed + static_cast<std::uint32_t>(u) * 7919u + 1u;
        if (unison > 1) o.phase = 0.5f * (phaseRng.Next() + 1.0f);
        oscs.push_back(o);
        // Voices lie evenly over -0.5 to 0.5. Three voices with a spread of 20 sit at -10, 0 and
        // 10 cents, and at -0.4, 0 and 0.4 around the pan.
        const float x = unison > 1 ? static_cast<float>(u) / static_cast<float>(unison - 1) - 0.5f : 0.0f;
        detune.push_back(std::exp2(x * layer.spread / 1200.0f));
        panOf.push_back(std::clamp(pan + layer.pan + x * 0.8f * std::min(layer.spread / 20.0f, 1.0f), -1.0f, 1.0f));
    }
    // Detuned voices add up in power rather than in amplitude, so four of them are each halved.
    const float unisonNorm = 1.0f / std::sqrt(static_cast<float>(unison));
    std::vector<float> left(unison), right(unison);
    for (int u = 0; u < unison; ++u) {
        // Maps pan -1..1 to a quarter turn, which keeps the sum of the squared gains at 2: centre
        // gives 1 on both sides, hard right 0 and 1.41.
        const float angle = (panOf[static_cast<std::size_t>(u)] + 1.0f) * std::numbers::pi_v<float> / 4.0f;
        left[static_cast<std::size_t>(u)] = std::cos(angle) * std::numbers::sqrt2_v<float>;
        right[static_cast<std::size_t>(u)] = std::sin(angle) * std::numbers::sqrt2_v<float>;
    }
    FastBiquad filter;
    const bool filtered = layer.filter != SynthFilterType::None && !layer.cutoff.empty();
    const float driveK = 1.0f + layer.drive * 12.0f;
    const float driveNorm = 1.0f / std::tanh(driveK);
    const float start = layer.start * kSr;
    const auto startFrame = static_cast<std::size_t>(std::max(start, 0.0f));

    // Envelope, pitch and cut-off move at control rate (every kControl samples, interpolated in
    // between): inaudible at 3 kHz, and it keeps loading the two themes fast.
    auto hzAt = [&](float t) {
        // The layer's own curve wins over the note's pitch. Render passes a baseHz of 0, so its
        // layers take their pitch from the curve alone.
        float hz = layer.freq.empty() ? baseHz : layer.freq.At(t);
        float semis = layer.transpose + (layer.pitch.empty() ? 0.0f : layer.pitch.At(t));
        if (layer.vibratoDepth != 0.0f)
            semis += layer.vibratoDepth * std::sin(2.0f * std::numbers::pi_v<float> * layer.vibratoRate * t);
        return hz * std::exp2(semis / 12.0f);
    };
    const float gainAll = gain * layer.gain * unisonNorm;
    float env0 = Envelope(layer.envelope, gate, 0.0f) * gainAll;
    float bufferScratch[kControl];
    // A single voice has one pan: filter its mono signal and pan afterwards, at half the cost.
    const bool mono = unison == 1;
    float hz0 = hzAt(0.0f);
    std::size_t at = offset + startFrame;
    if (wrap > 0) at %= wrap;
    for (std::size_t block = 0; block < frames; block += kControl) {
        const std::size_t count = std::min<std::size_t>(kControl, frames - block);
        // Values at the block's end become the next block's start (env0, hz0), so the ramps join
        // without a step.
        const float t1 = static_cast<float>(block + count) / kSr;
        const float env1 = Envelope(layer.envelope, gate, t1) * gainAll;
        const float hz1 = hzAt(t1);
        if (env0 == 0.0f && env1 == 0.0f && block > 0) {  // a finished percussive note: nothing to add
            at += count;
            if (wrap > 0) at %= wrap;
            hz0 = hz1;
            continue;
        }
        if (filtered)
            filter.Set(BiquadCoefficients::Make(ToBiquad(layer.filter), layer.cutoff.At(static_cast<float>(block) / kSr), layer.q, kSr));
        const float inv = 1.0f / static_cast<float>(count);
        float bl[kControl] = {}, br[kControl] = {};
        for (int u = 0; u < unison; ++u) {
            const auto uu = static_cast<std::size_t>(u);
            oscs[uu].Fill(bufferScratch, count, hz0 * detune[uu], hz1 * detune[uu]);
            if (mono) {
                for (std::size_t k = 0; k < count; ++k) bl[k] = bufferScratch[k];
                continue;
            }
            for (std::size_t k = 0; k < count; ++k) {
                bl[k] += bufferScratch[k] * left[uu];
                br[k] += bufferScratch[k] * right[uu];
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            const float w = static_cast<float>(k) * inv;
            const float g = env0 + (env1 - env0) * w;
            float l = bl[k], r = br[k];
            if (mono) {
                const float v = filtered ? filter.Process(l, 0) : l;
                l = v * left[0];
                r = v * right[0];
            } else if (filtered) {
                l = filter.Process(l, 0);
                r = filter.Process(r, 1);
            }
            l *= g;
            r *= g;
            // After the envelope, so loud parts are bent more than quiet ones and the tone softens
            // as the note fades.
            if (layer.drive > 0.0f) {
                l = std::tanh(l * driveK) * driveNorm;
                r = std::tanh(r * driveK) * driveNorm;
            }
            if (wrap > 0) {
                if (at >= wrap) at -= wrap;
            } else if (at >= capacity) {
                return;
            }
            stereo[2 * at] += l;
            stereo[2 * at + 1] += r;
            ++at;
        }
        env0 = env1;
        hz0 = hz1;
    }
}

SynthRenderer::LoopEchoShape SynthRenderer::ShapeLoopEcho(std::size_t frames, const SynthEcho& echo) {
    LoopEchoShape shape;
    if (echo.time <= 0.0f || echo.mix <= 0.0f || frames == 0) return shape;
    const auto delay = static_cast<std::size_t>(echo.time * kSr);
    // A delay of a whole loop or more is refused: LoopEchoPass looks back less than one loop.
    if (delay == 0 || delay >= frames) return shape;
    shape.delay = delay;
    shape.feedback = std::clamp(echo.feedback, 0.0f, 0.9f);
    // Passes over the loop until the echo of the first pass has died away below -80 dB.
    const int passes = 1 + static_cast<int>(std::ceil(std::log(1e-4f) / std::log(std::max(shape.feedback, 0.01f)) *
                                                      static_cast<float>(delay) / static_cast<float>(frames)));
    // With feedback 0.5 and a delay of a quarter loop, -80 dB takes 13.3 repeats, or 3.3 loops,
    // rounded up to 4, plus 1 = 5 passes. The limit of 40 bounds the time for long delays with
    // strong feedback.
    shape.passes = std::clamp(passes, 2, 40);
    return shape;
}

void SynthRenderer::LoopEchoPass(const std::vector<float>& stereo, std::vector<float>& wet, const LoopEchoShape& shape,
                                 std::size_t from, std::size_t to) {
    // wet[n] = dry[n - d] + fb * wet[n - d], circular.
    const std::size_t frames = stereo.size() / 2;
    const float fb = shape.feedback;
    // Frames go upwards because each reads the wet value delay frames earlier; near the loop's
    // start that is the end as the previous pass left it. Consecutive ranges taken in order
    // therefore give the same result as one call over the loop.
    for (std::size_t n = from; n < to; ++n) {
        // frames is added first so the unsigned difference cannot go below 0: frame 100 with delay
        // 300 in 1000 frames reads 800.
        const std::size_t at = (n + frames - shape.delay) % frames;
        // Ping-pong: the echo crosses sides each repeat.
        wet[2 * n] = stereo[2 * at + 1] * 0.5f + stereo[2 * at] * 0.5f + fb * wet[2 * at + 1];
        wet[2 * n + 1] = stereo[2 * at] * 0.5f + stereo[2 * at + 1] * 0.5f + fb * wet[2 * at];
    }
}

void SynthRenderer::LoopEcho(std::vector<float>& stereo, const SynthEcho& echo) {
    const LoopEchoShape shape = ShapeLoopEcho(stereo.size() / 2, echo);
    if (shape.passes == 0) return;
    std::vector<float> wet(stereo.size(), 0.0f);
    for (int p = 0; p < shape.passes; ++p) LoopEchoPass(stereo, wet, shape, 0, stereo.size() / 2);
    for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] += echo.mix * wet[i];
}

AudioClip SynthRenderer::Render(const SynthSound& sound) {
    const std::uint32_t seed = sound.seed ? sound.seed : SeedOf(sound.name);
    float duration = 0.0f;
    for (const auto& layer : sound.layers) duration = std::max(duration, layer.start + LayerDuration(layer, -1.0f));
    const float fb = std::clamp(sound.echo.feedback, 0.0f, 0.9f);
    // Room for the echo to fall by 60 dB: time 0.2 and feedback 0.5 need 0.2 * (1 + 9.97) = 2.2 s.
    // At most 3 s is added.
    if (sound.echo.time > 0.0f && sound.echo.mix > 0.0f)
        duration += std::min(3.0f, sound.echo.time * (1.0f + std::log(1e-3f) / std::log(std::max(fb, 0.01f))));
    const auto frames = static_cast<std::size_t>(std::ceil(duration * kSr)) + 1;
    std::vector<float> buffer(frames * 2, 0.0f);
    std::uint32_t layerSeed = seed;
    for (const auto& layer : sound.layers) {
        RenderLayer(layer, 0.0f, -1.0f, 1.0f, 0.0f, layerSeed, buffer, 0, 0);
        layerSeed = layerSeed * 1664525u + 1013904223u;
    }
    if (sound.echo.time > 0.0f && sound.echo.mix > 0.0f) {
        const auto delay = static_cast<std::size_t>(sound.echo.time * kSr);
        std::vector<float> wet(buffer.size(), 0.0f);
        // Starts at delay, as no echo comes back earlier and n - delay must not go below 0. In
        // stereo the repeats swap sides; in mono they stay on their own.
        for (std::size_t n = delay; n < frames && delay > 0; ++n) {
            wet[2 * n] = buffer[2 * (n - delay)] + fb * wet[2 * (n - delay) + (sound.stereo ? 1 : 0)];
            wet[2 * n + 1] = buffer[2 * (n - delay) + 1] + fb * wet[2 * (n - delay) + (sound.stereo ? 0 : 1)];
        }
        for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] += sound.echo.mix * wet[i];
    }
    std::vector<float> out;
    const int channels = sound.stereo ? 2 : 1;
    out.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t n = 0; n < frames; ++n) {
        if (channels == 2) {
            out[2 * n] = buffer[2 * n];
            out[2 * n + 1] = buffer[2 * n + 1];
        } else {
            // Halved because a centred layer has a gain of 1 on both sides.
            out[n] = 0.5f * (buffer[2 * n] + buffer[2 * n + 1]);
        }
    }
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::abs(s));
    float scale = std::pow(10.0f, sound.gainDb / 20.0f);
    // gainDb applies on top of the peak level: peak 0.5 with peakDb 0 doubles the samples, and
    // gainDb -6 then about halves them. Silence has no peak to divide by.
    if (sound.normalise && peak > 0.0f) scale *= std::pow(10.0f, sound.peakDb / 20.0f) / peak;
    // A short fade at the very end: a sound cut by its own length must not click.
    const std::size_t fade = std::min<std::size_t>(frames, 96);
    for (std::size_t n = 0; n < frames; ++n) {
        // Over a fade of 96 frames the factor runs from 95/96 down to 0 on the last frame; a
        // shorter clip is faded along its whole length.
        const float f = n + fade >= frames ? static_cast<float>(frames - 1 - n) / static_cast<float>(fade) : 1.0f;
        for (int c = 0; c < channels; ++c) out[n * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] *= scale * f;
    }
    return AudioClip(sound.name, channels, std::move(out));
}

}  // namespace engine
