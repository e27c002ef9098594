#pragma once
// Renders synthesised sounds: layers of oscillators or noise, each with an envelope, pitch and
// filter sweeps, drive, unison and pan, summed and optionally echoed and normalised. The same
// layers are the instruments of the music sequencer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Piecewise-linear function of time in seconds; before the first point it holds the first value,
// after the last the last. Two points at the same time make a step (an arpeggio).
struct SynthCurve {
    std::vector<std::pair<float, float>> points;
    bool empty() const { return points.empty(); }
    float At(float t) const;
    float end() const { return points.empty() ? 0.0f : points.back().first; }
    static SynthCurve Constant(float v) { return SynthCurve{{{0.0f, v}}}; }
};

enum class SynthWave { Sine, Triangle, Square, Saw, Noise, Pink };
enum class SynthFilterType { None, LowPass, HighPass, BandPass };

struct SynthEnvelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.0f;  // level held while the gate is open
    float release = 0.05f;
};

struct SynthLayer {
    SynthWave wave = SynthWave::Sine;
    float duty = 0.5f;       // square waves: fraction of the period spent high
    SynthCurve freq;         // Hz; empty in an instrument: the note's frequency
    SynthCurve pitch;        // semitones added over time (sweeps, drops, kick-drum thumps)
    float transpose = 0.0f;  // semitones
    float vibratoRate = 0.0f, vibratoDepth = 0.0f;  // Hz, semitones
    SynthEnvelope envelope;
    float length = 0.0f;     // gate in seconds (effects; a note's length in music); 0: attack + decay
    float start = 0.0f;      // delay from the sound's start, seconds
    float gain = 1.0f;
    float pan = 0.0f;        // -1 left .. 1 right (stereo sounds and music)
    float drive = 0.0f;      // 0 clean .. 1 heavily saturated
    int unison = 1;          // detuned copies
    float spread = 0.0f;     // cents between the outermost copies
    SynthFilterType filter = SynthFilterType::None;
    SynthCurve cutoff;       // Hz over time
    float q = 0.7071f;
};

struct SynthEcho {
    float time = 0.0f;  // seconds; 0: none
    float feedback = 0.3f;
    float mix = 0.3f;
};

struct SynthSound {
    std::string name;
    std::vector<SynthLayer> layers;
    bool stereo = false;
    float gainDb = 0.0f;
    bool normalise = true;
    float peakDb = -3.0f;
    SynthEcho echo;
    std::uint32_t seed = 0;  // 0: derived from the name, so a sound renders the same every time
};

class SynthRenderer {
public:
    static AudioClip Render(const SynthSound& sound);

    // Adds one layer into an interleaved stereo buffer at `offsetFrames`. With wrapFrames > 0
    // the buffer is a loop and samples past its end wrap to its start. baseHz > 0 plays the layer
    // at a note (ignored when the layer has its own freq); gateSeconds < 0 uses the layer's.
    static void RenderLayer(const SynthLayer& layer, float baseHz, float gateSeconds, float gain, float pan,
                            std::uint32_t seed, std::vector<float>& stereo, std::size_t offsetFrames, std::size_t wrapFrames);

    // Seconds the layer sounds for, including its release, from its own start.
    static float LayerDuration(const SynthLayer& layer, float gateSeconds);

    // Feedback delay over a looping stereo buffer: the echo of the loop's end lands on its start,
    // as it would after the loop has played a few times.
    static void LoopEcho(std::vector<float>& stereo, const SynthEcho& echo);
    // The same echo in pieces (a render spread over frames): its shape for a loop of `frames`
    // (no passes: no echo), then each pass over the frames [from, to) in order, from 0 to the end,
    // into a wet buffer that starts silent; LoopEcho then adds mix × wet to the loop.
    struct LoopEchoShape {
        std::size_t delay = 0;
        float feedback = 0.0f;
        int passes = 0;
    };
    static LoopEchoShape ShapeLoopEcho(std::size_t frames, const SynthEcho& echo);
    static void LoopEchoPass(const std::vector<float>& stereo, std::vector<float>& wet, const LoopEchoShape& shape,
                             std::size_t from, std::size_t to);

    static std::uint32_t SeedOf(const std::string& name);
};

}  // namespace engine
