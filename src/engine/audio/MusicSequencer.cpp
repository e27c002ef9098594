#include "engine/audio/MusicSequencer.h"

#include "engine/audio/MusicRender.h"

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
    // Pieces small enough that a library going away is not kept waiting for long.
    constexpr std::size_t kPiece = 1 << 16;
    MusicRender render(music);
    while (!render.Step(kPiece))
        if (stop && stop->load(std::memory_order_relaxed)) throw Stopped{};
    return render.Take();
}

}  // namespace engine
