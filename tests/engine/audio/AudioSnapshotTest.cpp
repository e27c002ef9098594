// Snapshots: filter cut-offs and volumes reached smoothly over game time.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace engine::test {
namespace {

// White noise looping on both buses, as music and effects would be.
struct NoiseRig : Rig {
    AudioClip noise = WhiteNoise(3.0f, 0.2f);
    AudioClip noise2 = WhiteNoise(3.0f, 0.2f, 99);
    AudioPlayer music{mixer}, sfx{mixer};
    NoiseRig() {
        for (auto [s, c, g] : {std::tuple{&music, &noise, "Music"}, std::tuple{&sfx, &noise2, "SFX"}}) {
            s->clip = c;
            s->loop = true;
            s->outputAudioMixerGroup = group(g);
            s->Play();
        }
        Run(0.5);
    }
    std::vector<float> Window(std::size_t from, double seconds) const {
        return Left(capture.samples(), from, from + static_cast<std::size_t>(seconds * kAudioSampleRate));
    }
};

TEST(AudioSnapshot, LowPassOverFourSecondsRemovesTheHighsAlongASmoothCurve) {
    NoiseRig rig;
    const double highBefore = BandPower(rig.Window(rig.now() - 12000, 0.25), 4000, 24000);
    const double lowBefore = BandPower(rig.Window(rig.now() - 12000, 0.25), 50, 400);
    rig.mixer.FindSnapshot("LowPass")->TransitionTo(4.0f);
    std::vector<double> highDb;  // every quarter second through the transition
    for (int i = 0; i < 16; ++i) {
        const std::size_t from = rig.now();
        rig.Run(0.25);
        highDb.push_back(Db(BandPower(rig.Window(from, 0.25), 4000, 24000) / highBefore));
    }
    EXPECT_FALSE(rig.mixer.isTransitioning());
    const std::size_t settled = rig.now();
    rig.Run(0.5);
    const auto after = rig.Window(settled, 0.5);
    EXPECT_LT(Db(BandPower(after, 4000, 24000) / highBefore), -20.0);
    EXPECT_GT(Db(BandPower(after, 50, 400) / lowBefore), -6.0) << "the lows stay: muffled, not muted";

    // Smooth: the highs fall steadily, without steps, and are only partly gone half-way.
    for (std::size_t i = 1; i < highDb.size(); ++i) EXPECT_LE(highDb[i], highDb[i - 1] + 0.5) << "window " << i;
    EXPECT_LT(highDb[7], -3.0);
    EXPECT_GT(highDb[7], highDb.back() + 6.0);
    EXPECT_GT(highDb[0], -3.0) << "the first quarter second eases in";
}

TEST(AudioSnapshot, TransitionsDoNotClick) {
    // A low tone's largest sample step is small and known; a click in the gain or filter changes
    // shows as a step many times larger (a cut from full volume would be 50 times larger).
    Rig rig;
    const AudioClip tone = Sine(150.0f, 1.0f, 0.5f);
    AudioPlayer source(rig.mixer);
    source.clip = &tone;
    source.loop = true;
    source.outputAudioMixerGroup = rig.group("Music");
    source.Play();
    rig.Run(0.3);
    const float slope = 2.0f * std::numbers::pi_v<float> * 150.0f / kAudioSampleRate * 0.5f;
    const std::size_t from = rig.now();
    rig.mixer.FindSnapshot("LowPass")->TransitionTo(4.0f);
    rig.Run(2.0);
    rig.mixer.FindSnapshot("HighPass")->TransitionTo(1.0f);  // interrupts: starts from where it is
    rig.Run(1.5);
    rig.mixer.FindSnapshot("Neutral")->TransitionTo(0.0f);   // at once, yet ramped over a block
    rig.Run(0.5);
    EXPECT_LT(MaxJump(rig.LeftSince(from)), 2.0f * slope);
}

TEST(AudioSnapshot, HighPassCutsBelow300Hz) {
    NoiseRig rig;
    const auto before = rig.Window(rig.now() - 12000, 0.25);
    rig.mixer.FindSnapshot("HighPass")->TransitionTo(1.0f);
    rig.Run(1.5);
    const auto after = rig.Window(rig.now() - 24000, 0.5);
    EXPECT_LT(Db(BandPower(after, 20, 300) / BandPower(before, 20, 300)), -20.0);
    EXPECT_GT(Db(BandPower(after, 5000, 20000) / BandPower(before, 5000, 20000)), -3.0) << "thin, not quiet";
}

TEST(AudioSnapshot, TransitionFollowsGameTimeAndStopsWhenPaused) {
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    const int music = mixer.FindGroup("Music")->index();
    const float neutral = mixer.currentSetting(music).lowPassHz;
    const float low = mixer.FindSnapshot("LowPass")->setting(music).lowPassHz;
    mixer.TransitionTo(*mixer.FindSnapshot("LowPass"), 2.0f);
    mixer.Update(1.0f);
    const float half = mixer.currentSetting(music).lowPassHz;
    EXPECT_NEAR(std::log(half), 0.5f * (std::log(neutral) + std::log(low)), 1e-3) << "half-way in time is half-way in octaves";
    for (int i = 0; i < 10; ++i) mixer.Update(0.0f);  // time scale 0
    EXPECT_EQ(mixer.currentSetting(music).lowPassHz, half);
    mixer.Update(1.0f);
    EXPECT_FLOAT_EQ(mixer.currentSetting(music).lowPassHz, low);
    EXPECT_EQ(mixer.targetSnapshot(), mixer.FindSnapshot("LowPass"));
}

}  // namespace
}  // namespace engine::test
