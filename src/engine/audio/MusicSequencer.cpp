#include "engine/audio/MusicSequencer.h"

#include "engine/audio/MusicRender.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <future>
#include <memory>
#include <thread>
#include <tuple>

#if defined(__linux__) && !defined(PD_NO_THREADS)
#include <pthread.h>
#include <sched.h>
#define PD_IDLE_RENDER 1
#endif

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

AudioClip MusicSequencer::RenderInIdleTime(const MusicDefinition& music, const std::atomic<bool>& stop, std::chrono::milliseconds limit) {
#if defined(PD_IDLE_RENDER)
    // The idle thread looks at its own flag: set when this one stops, or gives up on it.
    auto quit = std::make_shared<std::atomic<bool>>(false);
    std::promise<AudioClip> done;
    std::future<AudioClip> result = done.get_future();
    std::thread idle([&music, quit, &done] {
        sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);  // refused: it renders at this thread's priority
        try {
            done.set_value(Render(music, quit.get()));
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    // It stops at its next piece, whenever the cores give it the time; until then it holds nothing.
    struct Joined {
        std::thread& t;
        std::atomic<bool>& quit;
        ~Joined() {
            quit.store(true);
            t.join();
        }
    } joined{idle, *quit};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + limit;
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) throw Stopped{};
        const Clock::time_point now = Clock::now();
        if (now >= until) return Render(music, &stop);
        const Clock::duration look = std::min<Clock::duration>(std::chrono::milliseconds(20), until - now);
        if (result.wait_for(look) == std::future_status::ready) return result.get();
    }
#else
    (void)limit;
    return Render(music, &stop);
#endif
}

}  // namespace engine
