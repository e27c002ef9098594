#pragma once
// Renders a piece of music from patterns into one seamless stereo loop: every note's tail that
// runs past the loop's end is wrapped onto its start, and echoes are computed around the loop,
// so the last sample flows into the first exactly as the music would continue.
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthRenderer.h"

namespace engine {

struct MusicNote {
    float step = 0.0f;          // start, in steps from the pattern's start
    std::vector<float> hz;      // one pitch, or several for a chord
    float length = 1.0f;        // in steps
    float velocity = 1.0f;
};

struct MusicPattern {
    int bars = 1;
    std::vector<MusicNote> notes;
};

struct MusicTrack {
    std::string instrument;
    std::vector<std::string> sequence;  // pattern names played one after another; "-" is a bar of rest
    float gainDb = 0.0f;
    float pan = 0.0f;
    SynthEcho echo;  // time in seconds (the content gives it in beats)
};

struct MusicDefinition {
    std::string name;
    float tempo = 120.0f;  // beats per minute
    int beatsPerBar = 4;
    int stepsPerBeat = 4;
    float swing = 0.0f;    // 0..0.5: how far every second step is pushed late, as a fraction of a step
    int bars = 0;          // loop length
    std::map<std::string, std::vector<SynthLayer>> instruments;
    std::map<std::string, MusicPattern> patterns;
    std::vector<MusicTrack> tracks;
    float peakDb = -1.0f;
};

class MusicSequencer {
public:
    // stop, when given, is looked at between pieces of the render (MusicRender): once it is set,
    // Render throws Stopped.
    struct Stopped {};
    static AudioClip Render(const MusicDefinition& music, const std::atomic<bool>* stop = nullptr);
    // The same clip, rendered on a thread of its own that runs only in the cores' idle time
    // (SCHED_IDLE on Linux): a frame never waits for it, where a thread of low priority still takes
    // a core from the frames for a moment now and then. Cores kept busy by other programs leave
    // that thread almost no time, and an unprivileged thread cannot leave the idle policy, so a
    // render not done within `limit` is made again on the calling thread at its own priority.
    // Throws Stopped once stop is set. Where threads have no such policy: Render(music, &stop).
    static AudioClip RenderInIdleTime(const MusicDefinition& music, const std::atomic<bool>& stop, std::chrono::milliseconds limit);
    static float StepSeconds(const MusicDefinition& music) { return 60.0f / music.tempo / static_cast<float>(music.stepsPerBeat); }
    static float LoopSeconds(const MusicDefinition& music) {
        return StepSeconds(music) * static_cast<float>(music.stepsPerBeat * music.beatsPerBar * music.bars);
    }
    // The length Render gives, known before rendering.
    static std::size_t LoopFrames(const MusicDefinition& music);
    // "A4" = 440 Hz; sharps '#', flats 'b'; octave numbers from -1. Returns 0 for a bad name.
    static float NoteHz(const std::string& note);
};

}  // namespace engine
