// The clips' lossless coding: every value back as stored, whatever the signal, and the shipped
// sounds in less than half their 16-bit size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/LosslessPcm.h"

namespace engine {
namespace {

using Signal = std::vector<std::int16_t> (*)(std::size_t values);

// The sign flips after each two values: 32767, 32767, -32768, -32768 and so on. In stereo both
// channels therefore jump together from one frame to the next; in mono each level lasts two
// frames.
std::vector<std::int16_t> Extremes(std::size_t n) {  // the largest steps any predictor can miss by
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = (i / 2) % 2 ? INT16_MIN : INT16_MAX;
    return v;
}
// As stereo, left stays at 32767 and right at -32768, a difference of 65535 that does not fit in
// 16 bits. As mono the value jumps by that much from frame to frame.
std::vector<std::int16_t> Opposed(std::size_t n) {  // stereo: the widest left-right difference
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = i % 2 ? INT16_MIN : INT16_MAX;
    return v;
}
// The seed is fixed and the standard sets mt19937's sequence, so a failure can be repeated. The
// cast keeps the low 16 bits of each 32-bit draw.
std::vector<std::int16_t> Noise(std::size_t n) {  // nothing to predict: plain values
    std::mt19937 rng(7);
    std::vector<std::int16_t> v(n);
    for (auto& s : v) s = static_cast<std::int16_t>(rng());
    return v;
}
// One period is about 483 values (2π / 0.013). As stereo, neighbouring values go to left and
// right, so the right channel runs one step ahead of the left.
std::vector<std::int16_t> Tone(std::size_t n) {
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>(std::lround(20000.0 * std::sin(0.013 * static_cast<double>(i))));
    return v;
}
std::vector<std::int16_t> Silence(std::size_t n) { return std::vector<std::int16_t>(n, 0); }

TEST(LosslessPcm, EveryValueComesBackForAnySignalLengthAndChannelCount) {
    const std::pair<const char*, Signal> signals[] = {{"extremes", Extremes}, {"opposed", Opposed}, {"noise", Noise}, {"tone", Tone}, {"silence", Silence}};
    const std::size_t B = LosslessPcm::kBlockFrames;
    const LosslessPcm::Coding codings[] = {LosslessPcm::Coding::Predicted, LosslessPcm::Coding::Plain};
    // The frame counts cover an empty clip, very short ones, both sides of a block's edge, and
    // three full blocks with 17 frames left over.
    for (const auto coding : codings)
        for (const auto& [name, make] : signals)
            for (int channels : {1, 2})
                for (std::size_t frames : {std::size_t{0}, std::size_t{1}, std::size_t{2}, B - 1, B, B + 1, 3 * B + 17}) {
                    const auto ch = static_cast<std::size_t>(channels);
                    const std::vector<std::int16_t> in = make(frames * ch);
                    const LosslessPcm coded(in.data(), frames, channels, coding);
                    const std::string what = std::string(coding == LosslessPcm::Coding::Plain ? "plain " : "") + name + " " +
                                             std::to_string(channels) + "ch " + std::to_string(frames);
                    ASSERT_EQ(coded.DecodeAll(), in) << what;
                    // Rounded up: no frames give 0 blocks, B give 1, B + 1 give 2 and 3 * B + 17
                    // give 4.
                    ASSERT_EQ(coded.blocks(), (frames + B - 1) / B) << what;
                    // Each block alone, with the frame after it: the next block's first, the clip's first after the last.
                    std::vector<std::int16_t> out(LosslessPcm::kDecodedFrames * ch);
                    for (std::size_t b = 0; b < coded.blocks(); ++b) {
                        const std::size_t n = coded.DecodeBlock(b, out.data());
                        // The count leaves out the extra frame written behind the block. With 3 *
                        // B + 17 frames the last block returns 17, and frame 17 of the buffer
                        // holds the clip's first frame.
                        ASSERT_EQ(n, std::min(B, frames - b * B)) << what;
                        const std::size_t after = b + 1 < coded.blocks() ? (b + 1) * B : 0;
                        for (std::size_t c = 0; c < ch; ++c) {
                            ASSERT_EQ(out[c], in[b * B * ch + c]) << what << " block " << b;
                            ASSERT_EQ(out[n * ch + c], in[after * ch + c]) << what << " after block " << b;
                        }
                    }
                    // back() is undefined on an empty vector and size() - 1 would wrap round, so
                    // clips of zero frames skip this.
                    if (!in.empty()) {
                        EXPECT_EQ(coded.At(in.size() - 1), in.back()) << what;
                    }
                }
    const std::vector<std::int16_t> one = Tone(4);
    EXPECT_THROW(LosslessPcm(one.data(), 4, 1).At(4), std::out_of_range);
    // Two frames of three channels would be 6 values and the vector holds 4, so the refusal has to
    // come before the samples are read.
    EXPECT_THROW(LosslessPcm(one.data(), 2, 3), std::invalid_argument);
}

TEST(LosslessPcm, NoiseCostsLittleMoreThanPlainAndTonesAFractionOfIt) {
    const std::size_t frames = 48000;
    const std::vector<std::int16_t> noise = Noise(frames), tone = Tone(frames);
    // The limits in bytes, for 96000 bytes of 16-bit samples: 97920 for noise, 32000 for the
    // predicted tone and 96960 for the tone stored plain.
    EXPECT_LT(LosslessPcm(noise.data(), frames, 1).bytes(), frames * 2 * 102 / 100);
    EXPECT_LT(LosslessPcm(tone.data(), frames, 1).bytes(), frames * 2 / 3);
    EXPECT_LT(LosslessPcm(tone.data(), frames, 1, LosslessPcm::Coding::Plain).bytes(), frames * 2 * 101 / 100);
}

TEST(LosslessPcm, TheShippedSoundsTakeLessThanHalfTheir16BitSize) {
    AudioLibrary lib([](int, const std::string&) {});
    lib.Load(PD_CONTENT_DIR);
    lib.FinishRendering();
    std::size_t plain = 0, coded = 0;
    const std::vector<std::string> names = lib.clipNames();
    for (const std::string& name : names) {
        const AudioClip* clip = lib.FindClipByName(name);
        plain += clip->frames() * static_cast<std::size_t>(clip->channels()) * 2;
        coded += clip->pcm().bytes();
    }
    std::printf("%zu clips: %zu bytes as 16-bit, %zu coded\n", names.size(), plain, coded);
    // With no clips both sums would be 0 and the next check would fail as 0 < 0; this one names
    // the empty library as the cause.
    EXPECT_GT(plain, 0u);
    // The limit holds for the sum, so a noisy clip may take more than half if the others make up
    // for it.
    EXPECT_LT(coded, plain / 2);
}

}  // namespace
}  // namespace engine
