/*
 * Turns the bytes of a recorded sound into interleaved float samples and hands them with their
 * channel count and rate to AudioClip::FromPcm. The WAV path walks the RIFF chunks itself, checks
 * the format and converts each sample, while the Ogg path lets stb_vorbis decode in blocks.
 * Neither function keeps state between calls, and bad input ends in an AudioContentError that
 * starts with `where`.
 */
#include "engine/audio/AudioDecoders.h"

#include <cstdlib>
#include <cstring>

#include "engine/audio/AudioContentError.h"

// Debian's libstb carries the compiled decoder; only its declarations are wanted here.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {

// Reads a little-endian number by starting at the last byte: 0x44 0xAC gives 0xAC44, which is
// 44100. The caller makes sure that `bytes` bytes can be read, at most 4.
std::uint32_t Le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

AudioClip DecodeWav(const std::vector<std::uint8_t>& b, const std::string& clipName, const std::string& where) {
    auto fail = [&](const std::string& why) { return AudioContentError(where + ": " + why); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    // The bound guarantees a whole 8-byte chunk header; fewer bytes at the end are ignored.
    for (std::size_t p = 12; p + 8 <= b.size();) {
        const std::uint32_t size = Le(&b[p + 4], 4);
        const std::size_t body = p + 8;
        // Clipped to what the file holds, so a data chunk that claims more than is there still
        // plays up to its end.
        const std::size_t avail = std::min<std::size_t>(size, b.size() - body);
        if (std::memcmp(&b[p], "fmt ", 4) == 0 && avail >= 16) {
            format = static_cast<int>(Le(&b[body], 2));
            channels = static_cast<int>(Le(&b[body + 2], 2));
            rate = static_cast<int>(Le(&b[body + 4], 4));
            bits = static_cast<int>(Le(&b[body + 14], 2));
            if (format == 0xFFFE && avail >= 26) format = static_cast<int>(Le(&b[body + 24], 2));  // extensible: sub-format
        } else if (std::memcmp(&b[p], "data", 4) == 0) {
            data = &b[body];
            dataSize = avail;
        }
        // Chunks start on even offsets: a 5-byte body is followed by one pad byte, without which
        // the next header would be read one byte early.
        p = body + size + (size & 1u);
    }
    if (!format) throw fail("no 'fmt ' chunk");
    if (!data) throw fail("no 'data' chunk");
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) throw fail("unsupported channel count or sample rate");
    const bool isFloat = format == 3;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && (bits == 32 || bits == 64)))
        throw fail("unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits (PCM 8/16/24/32 or float 32/64 expected)");
    const std::size_t width = static_cast<std::size_t>(bits / 8);
    // Rounds down, so a cut-off last sample is dropped: 7 bytes of 16-bit data give 3 samples.
    const std::size_t count = dataSize / width;
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = data + i * width;
        if (isFloat && bits == 32) {
            float f;
            std::memcpy(&f, s, 4);
            samples[i] = f;
        } else if (isFloat) {
            double d;
            std::memcpy(&d, s, 8);
            samples[i] = static_cast<float>(d);
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with silence at 128: 0 becomes -1 and 128 becomes 0.
            samples[i] = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
        } else {
            // Shifting the sample to the top puts its sign bit in bit 31, so one divisor serves
            // 16, 24 and 32 bits: 16-bit 0xC000 becomes 0xC0000000, which is -0.5.
            const std::uint32_t u = Le(s, bits / 8) << (32 - bits);
            samples[i] = static_cast<float>(static_cast<std::int32_t>(u)) / 2147483648.0f;
        }
    }
    return AudioClip::FromPcm(clipName, channels, rate, samples);
}

AudioClip DecodeOggVorbis(const std::vector<std::uint8_t>& bytes, const std::string& clipName, const std::string& where) {
    if (bytes.empty()) throw AudioContentError(where + ": empty Ogg Vorbis file");
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!v) throw AudioContentError(where + ": not a readable Ogg Vorbis stream (stb_vorbis error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    std::vector<float> samples;
    std::vector<float> chunk(4096 * static_cast<std::size_t>(channels));
    for (;;) {
        // Takes the buffer size in floats but returns frames per channel, hence the multiplication
        // below; 0 marks the end of the stream.
        const int frames = stb_vorbis_get_samples_float_interleaved(v, channels, chunk.data(), static_cast<int>(chunk.size()));
        if (frames <= 0) break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * channels);
    }
    stb_vorbis_close(v);
    // `info` is a copy, so it is still valid after the close, and throwing here leaves no decoder
    // open.
    if (channels < 1 || info.sample_rate == 0) throw AudioContentError(where + ": Ogg Vorbis stream without channels");
    return AudioClip::FromPcm(clipName, channels, static_cast<int>(info.sample_rate), samples);
}

}  // namespace engine
