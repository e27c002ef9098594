#include "engine/audio/LosslessPcm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

namespace engine {

namespace {

// A block leads with its first frame as plain values. Then each channel: for the right one a bit
// that says it is coded as its difference from the left; a 3-bit mode (the predictor's order 0-4,
// or kPlain for plain 16-bit values; never for a difference, which needs 17) and a 5-bit Rice
// parameter; then every value after the channel's first.
constexpr int kMaxOrder = 4;
constexpr int kPlain = 7;
constexpr std::size_t kPadding = 8;  // the reader loads eight bytes at a time

std::uint32_t Zigzag(std::int32_t r) { return static_cast<std::uint32_t>((r << 1) ^ (r >> 31)); }
std::int32_t Unzigzag(std::uint32_t u) { return static_cast<std::int32_t>(u >> 1) ^ -static_cast<std::int32_t>(u & 1u); }

// The polynomial guess of an order from the values before (p[0] the last one); a block's first
// values use the highest order their history allows.
std::int32_t Predict(const std::int32_t* p, int order) {
    switch (order) {
        case 0: return 0;
        case 1: return p[0];
        case 2: return 2 * p[0] - p[1];
        case 3: return 3 * p[0] - 3 * p[1] + p[2];
        default: return 4 * p[0] - 6 * p[1] + 4 * p[2] - p[3];
    }
}

// What a predictor of this order misses at n (n >= 1).
std::int32_t Residual(const std::int32_t* x, std::size_t n, int order) {
    switch (std::min<std::size_t>(static_cast<std::size_t>(order), n)) {
        case 0: return x[n];
        case 1: return x[n] - x[n - 1];
        case 2: return x[n] - 2 * x[n - 1] + x[n - 2];
        case 3: return x[n] - 3 * x[n - 1] + 3 * x[n - 2] - x[n - 3];
        default: return x[n] - 4 * x[n - 1] + 6 * x[n - 2] - 4 * x[n - 3] + x[n - 4];
    }
}

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : _out(out) {}
    void Put(std::uint32_t value, int bits) {
        if (bits == 0) return;
        _acc = (_acc << bits) | (value & ((1ull << bits) - 1));
        _count += bits;
        if (_count < 32) return;
        while (_count >= 8) {
            _count -= 8;
            _out.push_back(static_cast<std::uint8_t>(_acc >> _count));
        }
    }
    void Unary(std::uint32_t q) {  // q ones, then a zero
        for (; q >= 32; q -= 32) Put(0xffffffffu, 32);
        Put((1u << q) - 1u, static_cast<int>(q));
        Put(0, 1);
    }
    // u's quotient by 2^k in unary, then its k low bits.
    void Rice(std::uint32_t u, int k) {
        const std::uint32_t q = u >> k;
        if (q + 1 + static_cast<std::uint32_t>(k) <= 32) {
            const std::uint32_t low = k == 0 ? 0u : u & ((1u << k) - 1u);
            Put((((1u << q) - 1u) << (k + 1)) | low, static_cast<int>(q) + 1 + k);
            return;
        }
        Unary(q);
        Put(u, k);
    }
    // Pads to a whole byte and writes out everything held.
    void Align() {
        if (_count % 8 != 0) {
            const int pad = 8 - _count % 8;
            _acc <<= pad;
            _count += pad;
        }
        while (_count >= 8) {
            _count -= 8;
            _out.push_back(static_cast<std::uint8_t>(_acc >> _count));
        }
    }

private:
    std::vector<std::uint8_t>& _out;
    std::uint64_t _acc = 0;
    int _count = 0;
};

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t bit) : _data(data), _bit(bit) {}
    std::uint32_t Get(int bits) {
        if (bits == 0) return 0;
        const std::uint64_t w = Window();
        _bit += static_cast<std::size_t>(bits);
        return static_cast<std::uint32_t>(w >> (64 - bits));
    }
    std::uint32_t Unary() {
        std::uint32_t q = 0;
        for (;;) {
            const int ones = std::countl_one(Window());
            if (ones < 56) {
                _bit += static_cast<std::size_t>(ones) + 1;
                return q + static_cast<std::uint32_t>(ones);
            }
            _bit += 56;
            q += 56;
        }
    }

private:
    // At least 57 bits from the current one, first in the top bit.
    std::uint64_t Window() const {
        const std::uint8_t* p = _data + (_bit >> 3);
        std::uint64_t w = 0;
        for (int i = 0; i < 8; ++i) w = (w << 8) | p[i];
        return w << (_bit & 7);
    }
    const std::uint8_t* _data;
    std::size_t _bit;
};

struct Choice {
    int mode = kPlain;
    int k = 0;
    std::uint64_t bits = 0;
};

// The cheapest way to code x[1..n-1]. Each order's misses are the previous order's differenced
// (e[i] - e[i-1]); a value with less history keeps the misses of the order it has.
Choice Choose(const std::int32_t* x, std::size_t n, std::int32_t* e) {
    Choice best{kPlain, 0, 16ull * (n - 1)};
    std::copy_n(x, n, e);
    for (int order = 0; order <= kMaxOrder; ++order) {
        if (order > 0)
            for (std::size_t i = n - 1; i >= static_cast<std::size_t>(order); --i) e[i] -= e[i - 1];
        std::uint64_t sum = 0;
        // below the order, e[i] holds order i's miss, which is what the coder uses there
        for (std::size_t i = 1; i < n; ++i) sum += Zigzag(e[i]);
        // A Rice parameter k costs k + 1 bits a value and about sum / 2^k in all for the quotients.
        for (int k = 0; k <= 20; ++k) {
            const std::uint64_t bits = (n - 1) * static_cast<std::uint64_t>(k + 1) + (sum >> k);
            if (bits < best.bits) best = {order, k, bits};
        }
    }
    return best;
}

}  // namespace

LosslessPcm::LosslessPcm(const std::int16_t* samples, std::size_t frames, int channels, Coding coding)
    : _frames(frames), _channels(channels) {
    const bool predict = coding == Coding::Predicted;
    if (channels != 1 && channels != 2) throw std::invalid_argument("LosslessPcm: channels must be 1 or 2");
    const auto ch = static_cast<std::size_t>(channels);
    std::vector<std::int32_t> x(kBlockFrames), side(kBlockFrames);
    std::vector<std::int32_t> e(kBlockFrames);
    BitWriter out(_bits);
    for (std::size_t first = 0; first < frames; first += kBlockFrames) {
        const std::size_t n = std::min(kBlockFrames, frames - first);
        _offsets.push_back(static_cast<std::uint32_t>(_bits.size()));
        for (std::size_t c = 0; c < ch; ++c) out.Put(static_cast<std::uint16_t>(samples[first * ch + c]), 16);
        for (std::size_t c = 0; c < ch; ++c) {
            for (std::size_t i = 0; i < n; ++i) x[i] = samples[(first + i) * ch + c];
            Choice how = predict && n > 1 ? Choose(x.data(), n, e.data()) : Choice{};
            if (c == 1 && !predict) {
                out.Put(0u, 1);
            } else if (c == 1) {
                // The right channel, or its difference from the left where that is cheaper (a
                // sound panned near the middle).
                for (std::size_t i = 0; i < n; ++i) side[i] = x[i] - samples[(first + i) * ch];
                const Choice bySide = n > 1 ? Choose(side.data(), n, e.data()) : Choice{};
                const bool useSide = bySide.mode != kPlain && bySide.bits < how.bits;
                out.Put(useSide ? 1u : 0u, 1);
                if (useSide) {
                    how = bySide;
                    x.swap(side);
                }
            }
            out.Put(static_cast<std::uint32_t>(how.mode), 3);
            out.Put(static_cast<std::uint32_t>(how.k), 5);
            for (std::size_t i = 1; i < n; ++i) {
                if (how.mode == kPlain) {
                    out.Put(static_cast<std::uint16_t>(x[i]), 16);
                    continue;
                }
                const std::uint32_t coded = Zigzag(Residual(x.data(), i, how.mode));
                out.Rice(coded, how.k);
            }
        }
        out.Align();
    }
    _bits.resize(_bits.size() + kPadding, 0);
    _bits.shrink_to_fit();
    _offsets.shrink_to_fit();
}

std::size_t LosslessPcm::DecodeBlock(std::size_t block, std::int16_t* out) const {
    const auto ch = static_cast<std::size_t>(_channels);
    const std::size_t first = block * kBlockFrames;
    const std::size_t n = std::min(kBlockFrames, _frames - first);
    BitReader in(_bits.data(), std::size_t{_offsets[block]} * 8);
    for (std::size_t c = 0; c < ch; ++c) out[c] = static_cast<std::int16_t>(in.Get(16));
    for (std::size_t c = 0; c < ch; ++c) {
        // A right channel coded as its difference from the left is predicted as that difference.
        const bool side = c == 1 && in.Get(1) != 0;
        const int mode = static_cast<int>(in.Get(3));
        const int k = static_cast<int>(in.Get(5));
        std::int32_t p[kMaxOrder] = {out[c] - (side ? out[0] : 0)};  // the last values, newest first
        for (std::size_t i = 1; i < n; ++i) {
            std::int32_t v;
            if (mode == kPlain) {
                v = static_cast<std::int16_t>(in.Get(16));
            } else {
                const std::uint32_t q = in.Unary();
                const std::int32_t r = Unzigzag((q << k) | in.Get(k));
                v = Predict(p, std::min(mode, static_cast<int>(i))) + r;
            }
            out[i * ch + c] = static_cast<std::int16_t>(side ? v + out[i * ch] : v);
            p[3] = p[2];
            p[2] = p[1];
            p[1] = p[0];
            p[0] = v;
        }
    }
    // The frame after: every block leads with its first frame as plain values.
    const std::size_t next = block + 1 < _offsets.size() ? block + 1 : 0;
    BitReader head(_bits.data(), std::size_t{_offsets[next]} * 8);
    for (std::size_t c = 0; c < ch; ++c) out[n * ch + c] = static_cast<std::int16_t>(head.Get(16));
    return n;
}

std::int16_t LosslessPcm::At(std::size_t index) const {
    const auto ch = static_cast<std::size_t>(_channels);
    if (index >= _frames * ch) throw std::out_of_range("LosslessPcm: index past the end");
    std::array<std::int16_t, kDecodedFrames * 2> block;
    const std::size_t frame = index / ch;
    DecodeBlock(frame / kBlockFrames, block.data());
    return block[(frame % kBlockFrames) * ch + index % ch];
}

std::vector<std::int16_t> LosslessPcm::DecodeAll() const {
    const auto ch = static_cast<std::size_t>(_channels);
    std::vector<std::int16_t> all(_frames * ch);
    std::array<std::int16_t, kDecodedFrames * 2> block;
    for (std::size_t b = 0; b < _offsets.size(); ++b) {
        const std::size_t n = DecodeBlock(b, block.data());
        std::copy_n(block.begin(), n * ch, all.begin() + static_cast<std::ptrdiff_t>(b * kBlockFrames * ch));
    }
    return all;
}

}  // namespace engine
