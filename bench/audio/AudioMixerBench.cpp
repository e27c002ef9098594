// Mixer cost as a fraction of real time: each iteration mixes one second of audio, so the
// "realtime_fraction" counter is CPU seconds spent per second of sound (0.01 = 1 % of one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayer.h"

namespace {

using namespace engine;

AudioClip Noise(int channels, float seconds, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.1f, 0.1f);
    std::vector<float> s(static_cast<std::size_t>(seconds * kAudioSampleRate) * static_cast<std::size_t>(channels));
    for (float& v : s) v = d(rng);
    return AudioClip("noise", channels, std::move(s));
}

// 8 looping sources: 2 stereo on Music, 6 mono on SFX; both buses filtered (low-pass and
// high-pass each). Mode 0: all at pitch 1; 1: varied pitch (interpolating); 2: varied pitch while
// a snapshot transition sweeps both filters.
void BM_Mix8Sources(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    const AudioClip music = Noise(2, 4.0f, 1), sfx = Noise(1, 1.5f, 2);
    std::vector<std::unique_ptr<AudioPlayer>> sources;
    for (int i = 0; i < 8; ++i) {
        auto s = std::make_unique<AudioPlayer>(mixer);
        s->clip = i < 2 ? &music : &sfx;
        s->outputAudioMixerGroup = mixer.FindGroup(i < 2 ? "Music" : "SFX");
        s->loop = true;
        s->volume = 0.5f;
        s->pitch = mode == 0 ? 1.0f : 0.8f + 0.07f * static_cast<float>(i);
        s->Play();
        sources.push_back(std::move(s));
    }
    std::vector<float> out(static_cast<std::size_t>(AudioMixer::kBlockFrames * AudioMixer::kChannels));
    double spent = 0.0, audio = 0.0;
    bool low = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // One second of audio, with the main thread's 60 updates interleaved as in a game.
        for (int frame = 0; frame < 60; ++frame) {
            if (mode == 2 && frame % 30 == 0) {
                mixer.FindSnapshot(low ? "HighPass" : "LowPass")->TransitionTo(0.5f);
                low = !low;
            }
            mixer.Update(1.0f / 60.0f);
            for (int f = 0; f < 800; f += AudioMixer::kBlockFrames / 2) mixer.Render(out.data(), AudioMixer::kBlockFrames / 2);
        }
        benchmark::DoNotOptimize(out.data());
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        audio += 1.0;
    }
    state.counters["realtime_fraction"] = spent / audio;
    state.counters["voices"] = mixer.activeVoiceCount();
}
BENCHMARK(BM_Mix8Sources)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

// The main thread's share: one frame's Update with 8 playing sources and a running transition.
void BM_MixerUpdate(benchmark::State& state) {
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    const AudioClip sfx = Noise(1, 1.0f, 3);
    std::vector<std::unique_ptr<AudioPlayer>> sources;
    for (int i = 0; i < 8; ++i) {
        sources.push_back(std::make_unique<AudioPlayer>(mixer));
        sources.back()->clip = &sfx;
        sources.back()->loop = true;
        sources.back()->Play();
    }
    std::vector<float> out(512);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 240 == 0) mixer.FindSnapshot(frame % 480 == 1 ? "LowPass" : "Neutral")->TransitionTo(4.0f);
        mixer.Update(1.0f / 60.0f);
        state.PauseTiming();
        mixer.Render(out.data(), 256);  // keeps the command queue drained, as the device would
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MixerUpdate);

// Loading every clip: synthesising the effects and sequencing both themes.
void BM_LoadContent(benchmark::State& state) {
    for (auto _ : state) {
        AudioLibrary library([](int, const std::string&) {});
        library.Load(PD_CONTENT_DIR);
        benchmark::DoNotOptimize(library.clipCount());
        std::size_t bytes = 0;
        for (const auto& name : library.clipNames()) bytes += library.FindClipByName(name)->frames() * static_cast<std::size_t>(library.FindClipByName(name)->channels()) * sizeof(std::int16_t);
        state.counters["clip_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
