#include "engine/audio/MusicSequencer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

namespace engine {

float MusicSequencer::NoteHz(const std::string& note) {
    if (note.size() < 2) return 0.0f;
    static const int semitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    if (letter < 'A' || letter > 'G') return 0.0f;
    int s = semitone[letter - 'A'];
    std::size_t i = 1;
    while (i < note.size() && (note[i] == '#' || note[i] == 'b')) s += note[i++] == '#' ? 1 : -1;
    if (i >= note.size()) return 0.0f;
    int octave = 0;
    try {
        std::size_t used = 0;
        octave = std::stoi(note.substr(i), &used);
        if (used != note.size() - i) return 0.0f;
    } catch (...) {
        return 0.0f;
    }
    const int midi = (octave + 1) * 12 + s;
    return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f);
}

std::size_t MusicSequencer::LoopFrames(const MusicDefinition& music) {
    return static_cast<std::size_t>(std::llround(LoopSeconds(music) * kAudioSampleRate));
}

AudioClip MusicSequencer::Render(const MusicDefinition& music, const std::atomic<bool>* stop) {
    const float step = StepSeconds(music);
    const std::size_t loopFrames = LoopFrames(music);
    const int stepsPerBar = music.stepsPerBeat * music.beatsPerBar;
    std::vector<float> mix(loopFrames * 2, 0.0f);
    std::vector<float> track(loopFrames * 2);
    const std::uint32_t seed = SynthRenderer::SeedOf(music.name);
    for (const auto& t : music.tracks) {
        std::fill(track.begin(), track.end(), 0.0f);
        const auto& layers = music.instruments.at(t.instrument);
        const float trackGain = std::pow(10.0f, t.gainDb / 20.0f);
        // Music repeats itself: a note (or chord) with the same pitches, length and velocity
        // sounds the same every time, like a sampled instrument, so it is rendered once per track.
        std::map<std::tuple<std::vector<float>, float, float>, std::vector<float>> rendered;
        int bar = 0;
        for (const auto& name : t.sequence) {
            if (name == "-") {
                ++bar;
                continue;
            }
            const MusicPattern& pattern = music.patterns.at(name);
            for (const auto& note : pattern.notes) {
                if (stop && stop->load(std::memory_order_relaxed)) throw Stopped{};
                float s = note.step;
                // Swing pushes the off-beat sixteenths late, as a drummer would.
                if (std::fmod(std::floor(s), 2.0f) == 1.0f && s == std::floor(s)) s += music.swing;
                const double startSeconds = (static_cast<double>(bar) * stepsPerBar + s) * step;
                const auto offset = static_cast<std::size_t>(std::llround(startSeconds * kAudioSampleRate)) % loopFrames;
                auto [it, fresh] = rendered.try_emplace({note.hz, note.length, note.velocity});
                std::vector<float>& sound = it->second;
                if (fresh) {
                    float seconds = 0.0f;
                    for (const auto& layer : layers) seconds = std::max(seconds, layer.start + SynthRenderer::LayerDuration(layer, note.length * step));
                    sound.assign(2 * (static_cast<std::size_t>(std::ceil(seconds * kAudioSampleRate)) + 1), 0.0f);
                    std::uint32_t layerSeed = seed ^ static_cast<std::uint32_t>(rendered.size() * 2654435761u);
                    for (float hz : note.hz)
                        for (const auto& layer : layers) {
                            SynthRenderer::RenderLayer(layer, hz, note.length * step, note.velocity * trackGain, t.pan, layerSeed, sound, 0, 0);
                            layerSeed = layerSeed * 1664525u + 1013904223u;
                        }
                }
                // Added around the loop: a tail past the end lands on the start.
                std::size_t at = offset;
                for (std::size_t i = 0; i < sound.size(); i += 2) {
                    track[2 * at] += sound[i];
                    track[2 * at + 1] += sound[i + 1];
                    if (++at == loopFrames) at = 0;
                }
            }
            bar += pattern.bars;
        }
        SynthRenderer::LoopEcho(track, t.echo);
        for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += track[i];
    }
    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::abs(v));
    if (peak > 0.0f) {
        const float scale = std::pow(10.0f, music.peakDb / 20.0f) / peak;
        for (float& v : mix) v *= scale;
    }
    return AudioClip(music.name, 2, std::move(mix));
}

}  // namespace engine
