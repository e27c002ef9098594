// Devices chosen from the command line, and the capture file.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AudioTestSupport.h"
#include "engine/audio/AudioContentError.h"
#include "engine/audio/AudioDecoders.h"
#include "engine/audio/AudioDevice.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

TEST(AudioDevice, ChoiceFollowsTheCommandLine) {
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    std::vector<std::string> lines;
    auto log = [&](int, const std::string& text) { lines.push_back(text); };
    // The first option asks for a run without a real device, the second names a capture file. With
    // both set the capture device wins.
    EXPECT_STREQ(CreateAudioDevice({true, ""}, mixer, log)->name(), "null");
    const fs::path path = fs::temp_directory_path() / ("pd_audio_choice_" + std::to_string(::getpid()) + ".wav");
    // The device is a temporary that is gone at the end of the statement, before the file it may
    // have opened is removed below.
    EXPECT_STREQ(CreateAudioDevice({true, path.string()}, mixer, log)->name(), "capture");
    fs::remove(path);
    EXPECT_TRUE(lines.empty());
    // Without --headless the real device is tried; with no sound hardware it falls back with
    // exactly one warning and the game keeps going.
    auto device = CreateAudioDevice({false, ""}, mixer, log);
    ASSERT_NE(device, nullptr);
    // Depends on the machine: either a real device opened, or the fallback was taken and has to
    // account for itself in the log. Advance afterwards must work for both.
    if (std::string(device->name()) == "null") {
        EXPECT_EQ(lines.size(), 1u);
    }
    device->Advance(0.1);
}

TEST(AudioDevice, NullDeviceKeepsTimeSoSoundsFinish) {
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    auto device = CreateAudioDevice({true, ""}, mixer);
    const AudioClip clip = Sine(440.0f, 0.5f);
    AudioPlayer source(mixer);
    source.clip = &clip;
    source.Play();
    // 29 frames are 0.483 s, just short of the 0.5 s clip. The three more below make 0.533 s. They
    // advance the device without calling mixer.Update, so the end of the sound has to come from
    // rendered time alone.
    for (int i = 0; i < 29; ++i) {
        mixer.Update(1.0f / 60.0f);
        device->Advance(1.0 / 60.0);
    }
    EXPECT_TRUE(source.isPlaying());
    for (int i = 0; i < 3; ++i) device->Advance(1.0 / 60.0);
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioDevice, CaptureWritesTheMasterMixAsWav) {
    const fs::path path = fs::temp_directory_path() / ("pd_audio_capture_" + std::to_string(::getpid()) + ".wav");
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    const AudioClip clip = Sine(440.0f, 1.0f, 0.5f);
    {
        // The inner scope destroys the device before the file is read, which is what completes the
        // WAV. The source is declared later and therefore goes first, while device and mixer still
        // exist.
        auto device = CreateAudioDevice({true, path.string()}, mixer);
        AudioPlayer source(mixer);
        source.clip = &clip;
        source.Play();
        for (int i = 0; i < 30; ++i) device->Advance(1.0 / 60.0);  // 0.5 s in uneven frames
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const AudioClip back = DecodeWav(bytes, "capture", path.string());
    // 30 frames of 800 samples per channel: 0.5 s at 48 kHz, with nothing lost or added at the
    // start or the end.
    EXPECT_EQ(back.frames(), 24000u);
    EXPECT_EQ(back.channels(), 2);
    // The capture is stereo and the clip is indexed as mono, so frame 100 sits at 200 in one and
    // at 100 in the other. Equal values mean the default mixer adds neither delay nor gain.
    EXPECT_NEAR(back.sample(2 * 100), clip.sample(100), 1e-3f);
    fs::remove(path);
}

TEST(AudioDevice, UnwritableCaptureReportsOnceAndStillKeepsTime) {
    AudioMixer mixer(AudioMixerDefinition::Default(), [](int, const std::string&) {});
    std::vector<std::string> lines;
    CaptureAudioDevice device(mixer, {"/nonexistent-dir/x.wav", WavFormat::Int16, false}, [&](int level, const std::string& text) {
        EXPECT_EQ(level, static_cast<int>(AudioLogLevel::Error));
        lines.push_back(text);
    });
    EXPECT_FALSE(device.isOpen());
    // Time must move on without a file, or sounds would never finish. 0.5 s counts as 24000 frames
    // although nothing is written.
    device.Advance(0.5);
    EXPECT_EQ(device.framesRendered(), 24000u);
    EXPECT_TRUE(device.Finish());
    // Checked after opening, advancing and finishing, so none of the later calls may repeat the
    // message.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/nonexistent-dir/x.wav"), std::string::npos);
}

TEST(AudioMixer, CommandsWithoutADeviceAreDroppedWithOneWarning) {
    std::vector<std::string> lines;
    AudioMixer mixer(AudioMixerDefinition::Default(), [&](int, const std::string& text) { lines.push_back(text); });
    const AudioClip clip = Sine(440.0f, 0.1f);
    AudioPlayer source(mixer);
    // Commands wait in the mixer until a render takes them. Nothing renders here, so the queue
    // fills up and the rest are dropped; a warning per drop would flood the log.
    for (int i = 0; i < 10000; ++i) source.PlayOneShot(&clip);
    EXPECT_EQ(lines.size(), 1u);
    source.clip = &clip;
    source.Play();
    EXPECT_FALSE(source.isPlaying()) << "a dropped Play does not claim to play";
    float out[512];
    // 256 stereo frames fill the 512 floats exactly.
    mixer.Render(out, 256);  // drains; later commands go through again
    source.PlayOneShot(&clip);
    // Still the one warning from before: after the drain there is room again, so the last
    // PlayOneShot is not dropped.
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace engine::test
