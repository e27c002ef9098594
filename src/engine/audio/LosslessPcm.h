#pragma once
// Interleaved 16-bit samples held exactly, in about half their size: the clip is cut into blocks
// of kBlockFrames frames; in each block every channel is predicted from its previous samples (the
// best of three fixed predictors, or plain values where nothing predicts) and what the prediction
// misses is Rice-coded. A block decodes on its own, so a reader (a mixer voice) decodes only the
// block it is playing, and every value read back is the value stored.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class LosslessPcm {
public:
    static constexpr std::size_t kBlockFrames = 512;
    // What DecodeBlock writes: a block's frames and the one after them.
    static constexpr std::size_t kDecodedFrames = kBlockFrames + 1;

    // Predicted: the small coding. Plain: every value as it is (the size of plain 16-bit samples),
    // for where coding would take a frame's time on the main thread (no worker threads).
    enum class Coding { Predicted, Plain };

    LosslessPcm() = default;
    // channels is 1 or 2; samples holds frames * channels values.
    LosslessPcm(const std::int16_t* samples, std::size_t frames, int channels, Coding coding = Coding::Predicted);

    std::size_t frames() const { return _frames; }
    int channels() const { return _channels; }
    std::size_t blocks() const { return _offsets.size(); }
    // What the coded samples take.
    std::size_t bytes() const { return _bits.size() + _offsets.size() * sizeof(std::uint32_t); }

    // Writes block's frames interleaved (kBlockFrames, fewer in the last block), then the frame
    // that follows them: the next block's first, or after the last block the clip's first, as a
    // looping reader wants it. out has room for kDecodedFrames * channels values. Returns the
    // block's own frame count.
    std::size_t DecodeBlock(std::size_t block, std::int16_t* out) const;
    // One value (index counts interleaved values); decodes its whole block.
    std::int16_t At(std::size_t index) const;
    std::vector<std::int16_t> DecodeAll() const;

private:
    std::vector<std::uint8_t> _bits;      // every block's coded channels, back to back
    std::vector<std::uint32_t> _offsets;  // where each block starts, in bytes
    std::size_t _frames = 0;
    int _channels = 1;
};

}  // namespace engine
