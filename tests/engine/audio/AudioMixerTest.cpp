// Sources and groups, measured on captured mixes.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace engine::test {
namespace {

// Renders each tone alone and then both together. In half a second 330 Hz and 1250 Hz complete
// whole cycles (165 and 625), so their product sums to about zero and the energies simply add. If
// the second shot cut the first, the ratio would fall to about a half.
TEST(AudioPlayer, OneShotsLayerAndTheirEnergiesAdd) {
    const AudioClip low = Sine(330.0f, 1.0f, 0.3f), high = Sine(1250.0f, 1.0f, 0.3f);
    auto energyOf = [&](std::vector<const AudioClip*> clips) {
        Rig rig;
        AudioPlayer sfx(rig.mixer);
        sfx.outputAudioMixerGroup = rig.group("SFX");
        for (const AudioClip* c : clips) sfx.PlayOneShot(c);
        rig.Run(0.5);
        return Energy(rig.LeftSince(0));
    };
    const double a = energyOf({&low}), b = energyOf({&high}), both = energyOf({&low, &high});
    EXPECT_GT(a, 100.0);
    EXPECT_NEAR(both / (a + b), 1.0, 0.02) << "the second one-shot must not cut the first";
}

TEST(AudioPlayer, OneShotLayersOverTheMainSoundAndStopEndsBoth) {
    Rig rig;
    const AudioClip music = Sine(220.0f, 2.0f, 0.3f), hit = Sine(1500.0f, 2.0f, 0.3f);
    AudioPlayer source(rig.mixer);
    source.clip = &music;
    source.Play();
    source.PlayOneShot(&hit, 0.5f);
    rig.Run(0.5);
    const auto mix = rig.LeftSince(0);
    EXPECT_GT(BandPower(mix, 200, 240), 100 * BandPower(mix, 600, 1000));
    // Both clips have amplitude 0.3, so the band ratio is the scale squared: 0.5 * 0.5 = 0.25, and
    // 10 * log10(0.25) is -6.02 dB.
    EXPECT_NEAR(Db(BandPower(mix, 1400, 1600) / BandPower(mix, 200, 240)), -6.0, 0.5) << "volumeScale 0.5 is -6 dB";
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    const std::size_t stopped = rig.now();
    rig.Run(0.1);
    // The stop may fade, so the first 256 frames are left out; after them every sample has to be
    // exactly zero.
    const auto after = rig.LeftSince(stopped + 256);
    EXPECT_EQ(Energy(after), 0.0);
}

TEST(AudioPlayer, PlayRestartsFromTheStartAndCutsWhatItPlayed) {
    Rig rig;
    // 0.1 s of tone, then silence: a restart is visible as the tone coming back.
    std::vector<float> burst(static_cast<std::size_t>(kAudioSampleRate), 0.0f);
    // At 48000 frames per second, 4800 frames are the 0.1 s of tone; the buffer stays one second
    // long, which keeps the source playing through the silent part.
    for (std::size_t i = 0; i < 4800; ++i) burst[i] = 0.4f * std::sin(2.0f * std::numbers::pi_v<float> * 600.0f * static_cast<float>(i) / kAudioSampleRate);
    const AudioClip clip("burst", 1, burst);
    const AudioClip other = Sine(2000.0f, 1.0f, 0.4f);
    AudioPlayer source(rig.mixer);
    source.clip = &clip;
    source.Play();
    rig.Run(0.5);
    EXPECT_TRUE(source.isPlaying());
    const std::size_t restart = rig.now();
    source.Play();
    rig.Run(0.2);
    const auto again = rig.LeftSince(restart);
    // Half a second in, the clip is in its silence, so without a restart these 4800 frames would
    // hold almost no energy instead of matching the first 4800.
    EXPECT_GT(Energy(Left(rig.capture.samples(), restart, restart + 4800)), 0.9 * Energy(Left(rig.capture.samples(), 0, 4800)));
    (void)again;

    // Switching clip and playing cuts the tone within the 2 ms fade.
    source.clip = &other;
    const std::size_t cut = rig.now();
    source.Play();
    rig.Run(0.3);
    // Starting 4096 frames late keeps the switch out of the window, and 8192 frames give the
    // 4096-point spectrum three half-overlapping frames to average.
    const auto afterCut = Left(rig.capture.samples(), cut + 4096, cut + 4096 + 8192);
    EXPECT_LT(Db(BandPower(afterCut, 560, 640) / BandPower(afterCut, 1950, 2050)), -60.0);
    // At amplitude 0.4 a 2000 Hz tone moves by at most 2 * pi * 2000 / 48000 * 0.4 = 0.105 per
    // frame, so 0.2 leaves room for the new tone but not for a hard edge.
    EXPECT_LT(MaxJump(Left(rig.capture.samples(), cut - 512, cut + 512)), 0.2f) << "the cut fades instead of clicking";
}

TEST(AudioPlayer, IsPlayingFollowsTheClipLoopAndStop) {
    Rig rig;
    const AudioClip clip = Sine(440.0f, 0.25f);
    AudioPlayer source(rig.mixer);
    EXPECT_FALSE(source.isPlaying());
    source.clip = &clip;
    source.Play();
    EXPECT_TRUE(source.isPlaying()) << "true at once, before the audio thread has seen the command";
    rig.Run(0.2);
    EXPECT_TRUE(source.isPlaying());
    rig.Run(0.1);
    EXPECT_FALSE(source.isPlaying());

    source.loop = true;
    source.Play();
    rig.Run(1.0);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());

    source.loop = false;
    source.pitch = 2.0f;  // twice the rate: done in half the time
    source.Play();
    // 0.25 s at double rate lasts 0.125 s, which ends inside this 0.15 s run.
    rig.Run(0.15);
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioPlayer, PitchScalesFrequencyAndVolumeChangesWhilePlaying) {
    Rig rig;
    const AudioClip clip = Sine(500.0f, 2.0f, 0.4f);
    AudioPlayer source(rig.mixer);
    source.clip = &clip;
    source.pitch = 1.5f;
    source.Play();
    rig.Run(0.3);
    const auto fast = rig.LeftSince(0);
    EXPECT_GT(BandPower(fast, 700, 800), 1000 * BandPower(fast, 450, 550));
    const std::size_t loud = rig.now();
    source.volume = 0.25f;
    rig.Run(0.3);
    const double before = Energy(Left(rig.capture.samples(), loud - 4800, loud));
    const double after = Energy(Left(rig.capture.samples(), loud + 4800, loud + 9600));
    // A quarter of the amplitude is a sixteenth of the energy: 10 * log10(1 / 16) = -12.04 dB.
    EXPECT_NEAR(Db(after / before), -12.04, 0.3);
}

// The table below writes silence as -300, and the loop takes anything under -200 to mean an exact
// zero, checked on the energy itself and not as a ratio.
struct GroupVolumeCase {
    float decibels;
    double expectedDb;  // of the group's output relative to 0 dB; -inf when silent
};

TEST(AudioMixer, ExposedVolumesScaleTheirGroupAndMinus80IsSilence) {
    const AudioClip tone = Sine(440.0f, 1.0f, 0.3f);
    // Sets the level before the source starts, so the whole measured stretch is played at the set
    // gain. Parameter and group are separate arguments, which lets a later call turn one group
    // down and listen to another.
    auto render = [&](const char* param, float db, const char* group) {
        Rig rig;
        EXPECT_TRUE(rig.mixer.SetFloat(param, db));
        AudioPlayer source(rig.mixer);
        source.clip = &tone;
        source.outputAudioMixerGroup = rig.group(group);
        source.Play();
        rig.Run(0.3);
        return Energy(rig.LeftSince(0));
    };
    const double reference = render("SFX_Vol", 0.0f, "SFX");
    for (const GroupVolumeCase c : {GroupVolumeCase{-6.0f, -6.0}, {-20.0f, -20.0}, {6.0f, 6.0}, {-80.0f, -300.0}, {-200.0f, -300.0}}) {
        const double e = render("SFX_Vol", c.decibels, "SFX");
        if (c.expectedDb < -200) EXPECT_EQ(e, 0.0) << c.decibels << " dB must be exact silence";
        else EXPECT_NEAR(Db(e / reference), c.expectedDb, 0.05) << c.decibels;
    }
    EXPECT_NEAR(Db(render("SFX_Vol", -80.0f, "Music") / reference), 0.0, 0.05) << "SFX_Vol leaves the music alone";
    EXPECT_EQ(render("Music_Vol", -80.0f, "Music"), 0.0);
}

TEST(AudioMixer, ExposedParametersReadBackAndUnknownNamesAreRefused) {
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    float v = 1.0f;
    ASSERT_TRUE(mixer.GetFloat("Music_Vol", v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("Music_Vol", -80.0f));
    ASSERT_TRUE(mixer.GetFloat("Music_Vol", v));
    EXPECT_EQ(v, -80.0f) << "the options menu compares the read value with -80 exactly";
    // Values under the floor are accepted but stored as -80, so -500 reads back as -80.
    EXPECT_TRUE(mixer.SetFloat("SFX_Vol", -500.0f));
    mixer.GetFloat("SFX_Vol", v);
    EXPECT_EQ(v, -80.0f);
    EXPECT_FALSE(mixer.SetFloat("Voice_Vol", 0.0f));
    EXPECT_FALSE(mixer.GetFloat("Voice_Vol", v));
    // NaN is refused even for a known name, since it would spread to every sample it scales.
    EXPECT_FALSE(mixer.SetFloat("Music_Vol", std::nanf("")));
}

TEST(AudioMixer, SilenceSetWhilePlayingRampsInsteadOfClicking) {
    Rig rig;
    const AudioClip tone = Sine(200.0f, 2.0f, 0.5f);
    AudioPlayer source(rig.mixer);
    source.clip = &tone;
    source.outputAudioMixerGroup = rig.group("Music");
    source.Play();
    rig.Run(0.2);
    const std::size_t from = rig.now();
    rig.mixer.SetFloat("Music_Vol", -80.0f);
    rig.Run(0.2);
    const auto x = Left(rig.capture.samples(), from - 256, rig.now());
    // Largest step between neighbouring samples of a sine: 2 * pi * 200 / 48000 * 0.5 = 0.0131.
    // Cutting the tone at its peak would step by 0.5, about 38 times as much.
    const float slope = 2.0f * std::numbers::pi_v<float> * 200.0f / kAudioSampleRate * 0.5f;
    EXPECT_LT(MaxJump(x), 1.2f * slope);
    // The ramp has 512 frames, about 11 ms, to reach exact zero.
    EXPECT_EQ(Energy(Left(rig.capture.samples(), from + 512, rig.now())), 0.0);
}

TEST(AudioMixer, MoreVoicesThanThePoolStealsTheOldestOneShotsAndKeepsRunning) {
    Rig rig;
    const AudioClip tone = Sine(300.0f, 1.0f, 0.01f);
    AudioPlayer a(rig.mixer), b(rig.mixer);
    b.clip = &tone;
    b.loop = true;
    // The looping source starts first, so its voice is the oldest of all; choosing a victim by age
    // alone would take it.
    b.Play();
    for (int i = 0; i < AudioMixer::kMaxVoices * 2; ++i) a.PlayOneShot(&tone);
    rig.Run(0.1);
    EXPECT_LE(rig.mixer.activeVoiceCount(), AudioMixer::kMaxVoices);
    EXPECT_TRUE(b.isPlaying()) << "one-shots are stolen before a source's main sound";
}

TEST(AudioMixer, BadDefinitionsAreRefusedWithTheirName) {
    // Turns the outcome into text: the exception's message, or "accepted" when the constructor
    // lets the definition through, which then fails the searches below.
    auto message = [](AudioMixerDefinition d) {
        try {
            AudioMixer m(d);
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    AudioMixerDefinition d = AudioMixerDefinition::Default();
    d.groups.push_back({"Voice", "Dialogue", false});
    EXPECT_NE(message(d).find("group 'Voice': field 'parent': no group 'Dialogue'"), std::string::npos) << message(d);
    d = AudioMixerDefinition::Default();
    d.exposed.push_back({"Voice_Vol", "Voice", 0.0f});
    EXPECT_NE(message(d).find("exposed parameter 'Voice_Vol'"), std::string::npos);
    d = AudioMixerDefinition::Default();
    d.startSnapshot = "Underwater";
    EXPECT_NE(message(d).find("no snapshot 'Underwater'"), std::string::npos);
}

TEST(AudioPlayer, SourceOutlivingItsMixerIsDetached) {
    auto source = std::make_unique<AudioPlayer>();
    const AudioClip tone = Sine(300.0f, 0.1f);
    source->clip = &tone;
    source->Play();  // no mixer, no group: nothing happens
    EXPECT_FALSE(source->isPlaying());
    {
        AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
        source->outputAudioMixerGroup = mixer.FindGroup("SFX");
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(source->audioMixer(), &mixer);
    }
    // The mixer is gone here, so the source must have dropped its link and must answer without
    // reaching through the old pointer.
    EXPECT_FALSE(source->isPlaying());
    // The group came from the destroyed mixer, so the pointer is cleared before the next Play.
    source->outputAudioMixerGroup = nullptr;
    source->Play();
    // Destroying the source after its mixer is part of the test: there is nothing left to detach
    // from.
    source.reset();
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST(AudioMixer, LoudOverlapsAreLimitedNotClipped) {
    Rig rig;
    // Together the two tones can reach 0.8 + 0.8 = 1.6, well above full scale.
    const AudioClip a = Sine(300.0f, 1.0f, 0.8f), b = Sine(450.0f, 1.0f, 0.8f);
    AudioPlayer s1(rig.mixer), s2(rig.mixer);
    s1.clip = &a;
    s2.clip = &b;
    s1.Play();
    s2.Play();
    rig.Run(0.5);
    const auto mix = rig.LeftSince(0);
    float peak = 0;
    for (float v : mix) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 0.8901f);
    // The lower bound shows that the mix was held near its ceiling, not merely turned down.
    EXPECT_GT(peak, 0.85f);
    // A hard clip would put strong odd harmonics (900, 1350 Hz...) into the mix.
    EXPECT_LT(Db(BandPower(mix, 880, 920) / BandPower(mix, 280, 320)), -30.0);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// The null device skips the mixing: every source must still start, loop, fade out and end on the
// same frame as when its sound is mixed.
TEST(AudioMixer, SkippingKeepsTheTimeOfMixing) {
    // The clip ends do not all fall on 800-frame buffers: the stereo clip has 3000 frames, so it
    // ends inside the fourth.
    const AudioClip shortClip = Sine(440.0f, 0.21f), longClip = Sine(220.0f, 0.5f), stereo("stereo", 2, std::vector<float>(2 * 3000, 0.1f));
    struct Side {
        AudioMixer mixer{AudioMixerDefinition::Default(), [](int, const std::string&) {}};
        AudioPlayer a{mixer}, b{mixer}, c{mixer};
    };
    Side mixed, skipped;
    std::vector<float> out(2 * 800);
    auto frame = [&](long n) {
        for (Side* s : {&mixed, &skipped}) {
            if (n == 1) {
                s->a.clip = &shortClip;
                // 0.21 s is 10080 frames; at 1.37 they last about 7358 output frames, ending
                // inside the tenth buffer.
                s->a.pitch = 1.37f;
                s->a.Play();
                s->b.clip = &longClip;
                s->b.loop = true;
                s->b.Play();
                s->c.clip = &stereo;
                s->c.Play();
                s->c.PlayOneShot(&shortClip);
            }
            // The loop is 30 game frames long, so it has wrapped once before it is stopped.
            if (n == 40) s->b.Stop();
            // At half pitch the clip lasts 0.42 s, about 25 game frames, so this replay ends near
            // frame 70, within the 90 that are run.
            if (n == 45) { s->a.pitch = 0.5f; s->a.Play(); }
            s->mixer.Update(1.0f / 60.0f);
        }
        mixed.mixer.Render(out.data(), 800);
        skipped.mixer.Skip(800);
    };
    for (long n = 1; n <= 90; ++n) {
        frame(n);
        EXPECT_EQ(mixed.a.isPlaying(), skipped.a.isPlaying()) << "frame " << n;
        EXPECT_EQ(mixed.b.isPlaying(), skipped.b.isPlaying()) << "frame " << n;
        EXPECT_EQ(mixed.c.isPlaying(), skipped.c.isPlaying()) << "frame " << n;
        EXPECT_EQ(mixed.mixer.activeVoiceCount(), skipped.mixer.activeVoiceCount()) << "frame " << n;
    }
    EXPECT_FALSE(skipped.a.isPlaying());
}

// Music rendered beside the game: its source starts at once, sounds nothing until the samples
// arrive, and then plays from where a ready clip would be, not from its start.
TEST(AudioMixer, PendingClipKeepsTimeInSilenceAndSoundsInStepOnceFilled) {
    const AudioClip reference = Sine(220.0f, 1.0f, 0.3f, "music");
    AudioClip pending("music", reference.channels(), reference.frames());
    EXPECT_FALSE(pending.ready());
    Rig ready, late;
    AudioPlayer a(ready.mixer), b(late.mixer);
    a.clip = &reference;
    b.clip = &pending;
    // Looping is needed because the two runs add up to 1.25 s and the clip lasts one.
    for (AudioPlayer* p : {&a, &b}) p->loop = true, p->Play();
    ready.Run(0.25);
    late.Run(0.25);
    EXPECT_EQ(Energy(late.LeftSince(0)), 0.0);
    EXPECT_TRUE(b.isPlaying());
    const std::size_t from = late.capture.framesRendered();
    pending.Fill(Sine(220.0f, 1.0f, 0.3f, "music"));
    EXPECT_TRUE(pending.ready());
    ready.Run(1.0);
    late.Run(1.0);
    const auto x = ready.LeftSince(from), y = late.LeftSince(from);
    ASSERT_EQ(x.size(), y.size());
    EXPECT_GT(Energy(y), 100.0);
    // Once the group's filters have settled on the newly heard sound, both play the same wave.
    for (std::size_t i = 4800; i < x.size(); ++i) ASSERT_NEAR(x[i], y[i], 1e-4f) << "frame " << i;
    // A clip can be filled once, and only with samples of the length it was declared with: 10
    // frames do not accept one second.
    EXPECT_THROW(pending.Fill(Sine(220.0f, 1.0f, 0.3f, "music")), std::invalid_argument);
    AudioClip wrongLength("music", 1, 10);
    EXPECT_THROW(wrongLength.Fill(Sine(220.0f, 1.0f)), std::invalid_argument);
}

}  // namespace
}  // namespace engine::test
