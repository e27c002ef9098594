// The audio thread's side: no allocation while mixing, and safe against the main thread.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

#include "AudioTestSupport.h"
#include "engine/audio/AudioSystem.h"

namespace {
thread_local bool g_countAllocations = false;
std::atomic<int> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (g_countAllocations) g_allocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace engine::test {
namespace {

TEST(AudioThread, MixingAllocatesNothing) {
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    const AudioClip tone = Sine(440.0f, 0.3f), stereo("s", 2, std::vector<float>(48000, 0.1f));
    std::vector<std::unique_ptr<AudioPlayer>> sources;
    for (int i = 0; i < 8; ++i) {
        sources.push_back(std::make_unique<AudioPlayer>(mixer));
        sources.back()->clip = i % 2 ? &tone : &stereo;
        sources.back()->loop = i < 4;
        sources.back()->pitch = 0.9f + 0.05f * static_cast<float>(i);
        sources.back()->outputAudioMixerGroup = mixer.FindGroup(i < 2 ? "Music" : "SFX");
    }
    std::vector<float> out(2 * 700);
    for (int frame = 0; frame < 120; ++frame) {
        for (auto& s : sources)
            if (frame % 20 == 0) s->Play();
            else if (frame % 7 == 0) s->PlayOneShot(&tone, 0.5f);
        if (frame == 30) mixer.FindSnapshot("LowPass")->TransitionTo(1.0f);
        mixer.Update(1.0f / 60.0f);
        g_countAllocations = true;
        mixer.Render(out.data(), 700);  // odd sizes too: the block buffer is reused
        g_countAllocations = false;
    }
    EXPECT_EQ(g_allocations.load(), 0);
}

TEST(AudioThread, RenderingOnAnotherThreadWhileTheGamePlays) {
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    const AudioClip tone = Sine(440.0f, 0.05f);
    std::atomic<bool> running{true};
    // What the device thread produced: how many buffers, whether every sample was a number, and the
    // loudest sample once the main thread starts listening.
    std::atomic<long> buffers{0};
    std::atomic<bool> allFinite{true}, listening{false};
    std::atomic<float> heardPeak{0.0f};
    std::thread device([&] {
        std::vector<float> out(512);
        while (running.load()) {
            mixer.Render(out.data(), 256);
            float peak = 0.0f;
            for (float v : out) {
                if (!std::isfinite(v)) allFinite = false;
                peak = std::max(peak, std::fabs(v));
            }
            if (listening.load() && peak > heardPeak.load()) heardPeak = peak;
            buffers.fetch_add(1);
        }
    });
    AudioPlayer a(mixer), b(mixer);
    a.clip = &tone;
    b.outputAudioMixerGroup = mixer.FindGroup("SFX");
    for (int i = 0; i < 20000; ++i) {
        if (i % 3 == 0) a.Play();
        b.PlayOneShot(&tone);
        a.volume = static_cast<float>(i % 10) / 10.0f;
        if (i % 500 == 0) mixer.FindSnapshot(i % 1000 ? "LowPass" : "Neutral")->TransitionTo(0.1f);
        mixer.Update(0.001f);
    }
    // The stress may have filled the command queue; a tone played once the device has pulled it
    // must come out of the device thread, however slow that thread is scheduled.
    listening = true;
    while (heardPeak.load() <= 0.01f) {
        const long seen = buffers.load();
        b.PlayOneShot(&tone);
        mixer.Update(0.001f);
        while (buffers.load() < seen + 4) std::this_thread::yield();
    }
    running = false;
    device.join();
    EXPECT_TRUE(allFinite.load()) << "the device got a sample that is not a number";
    EXPECT_GT(heardPeak.load(), 0.01f);
    EXPECT_LE(heardPeak.load(), 1.0f) << "the master output is limited to full scale";
}

// The sound card opens on a worker while the frames go on; a sound started before it is open plays
// once the card pulls. SDL's dummy driver pulls on its own thread as a card does, on any machine.
TEST(AudioThread, TheSoundCardOpensBesideTheFramesAndPlaysWhatWaited) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        AudioSystem audio({PD_CONTENT_DIR, {false, ""}, [](int, const std::string&) {}});
        AudioPlayer coin(audio.mixer());
        coin.clip = audio.library().FindClipByName("Coin_1");
        ASSERT_NE(coin.clip, nullptr);
        coin.outputAudioMixerGroup = audio.mixer().FindGroup("SFX");
        coin.Play();
        // The caps only keep a broken build from hanging; nothing here depends on how fast it is.
        for (int i = 0; i < 10000 && !audio.device(); ++i) {
            audio.Update(1.0f / 60.0f, 1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(audio.device(), nullptr);
        EXPECT_STREQ(audio.device()->name(), "sdl");
        for (int i = 0; i < 10000 && coin.isPlaying(); ++i) {
            audio.Update(1.0f / 60.0f, 1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(coin.isPlaying()) << "the card pulled the sound to its end";
    }
    ::unsetenv("SDL_AUDIODRIVER");
}

// Only the music a run plays takes memory: a theme renders once a voice plays it or a scene asks
// for it ahead, beside the main thread, and sounds as the whole library's render does.
TEST(AudioThread, MusicRendersOnlyOnceWanted) {
    const auto quiet = [](int, const std::string&) {};
    AudioLibrary library(quiet);
    library.Load(PD_CONTENT_DIR);
    const AudioClip* menu = library.FindClipByName("Menu_Theme");
    const AudioClip* level = library.FindClipByName("Level_Theme");
    ASSERT_TRUE(menu && level);
    library.RenderWanted();
    EXPECT_FALSE(menu->ready());
    EXPECT_FALSE(level->ready());

    AudioMixer mixer(library.mixerDefinition(), quiet);
    AudioPlayer music(mixer);
    music.clip = menu;
    music.loop = true;
    music.Play();
    mixer.Update(0.0f);
    mixer.Skip(AudioMixer::kBlockFrames);
    library.RenderWanted();
    menu->WaitReady();
    EXPECT_FALSE(level->ready()) << "nobody asked for the level's theme";
    level->MarkWanted();
    library.RenderWanted();
    level->WaitReady();

    AudioLibrary whole(quiet);
    whole.Load(PD_CONTENT_DIR);
    whole.FinishRendering();
    for (const AudioClip* c : {menu, level}) EXPECT_TRUE(c->samples() == whole.FindClipByName(c->name())->samples()) << c->name();
}

TEST(AudioSystem, LoadsTheContentAndPlaysHeadless) {
    const auto path = std::filesystem::temp_directory_path() / ("pd_audio_system_" + std::to_string(::getpid()) + ".wav");
    {
        AudioSystem audio({PD_CONTENT_DIR, {true, path.string()}, [](int, const std::string&) {}});
        ASSERT_NE(audio.device(), nullptr);
        EXPECT_STREQ(audio.device()->name(), "capture");
        ASSERT_NE(audio.mixer().FindGroup("Music"), nullptr);
        AudioPlayer music(audio.mixer());
        music.clip = audio.library().FindClipByName("Menu_Theme");
        music.outputAudioMixerGroup = audio.mixer().FindGroup("Music");
        music.loop = true;
        music.Play();
        for (int i = 0; i < 30; ++i) audio.Update(0.0f, 1.0f / 60.0f);  // paused game: music goes on
        EXPECT_TRUE(music.isPlaying());
    }
    EXPECT_GT(std::filesystem::file_size(path), 44u + 24000u * 4u - 1u);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine::test
