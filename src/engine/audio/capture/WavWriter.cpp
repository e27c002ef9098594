/*
 * Writes a 44-byte WAV header with zero sizes, appends samples as they come, and fills in the
 * sizes on closing. Open must come before Write, which is otherwise ignored. A failure at any step
 * after opening is remembered until the next Open, and Close reports it.
 */
#include "engine/audio/capture/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// RIFF numbers are little-endian; shifting out the bytes gives that order on any host.
void Put16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
void Put32(std::ofstream& f, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
                       static_cast<char>(v >> 24)};
    f.write(b, 4);
}

}  // namespace

bool WavWriter::Open(const std::string& path, WavFormat format, int channels, int sampleRate) {
    // An earlier file gets its sizes patched before the stream is reused.
    Close();
    _file.open(path, std::ios::binary | std::ios::trunc);
    if (!_file) return false;
    _format = format;
    _channels = channels;
    _dataBytes = 0;
    _failed = false;
    const std::uint16_t bits = format == WavFormat::Int16 ? 16 : 32;
    // Bytes per frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4, so 48000 Hz makes
    // 192000 bytes per second below.
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    _file.write("RIFF", 4);
    Put32(_file, 0);
    _file.write("WAVEfmt ", 8);
    Put32(_file, 16);
    // Format tag: 1 is integer PCM, 3 is IEEE float.
    Put16(_file, format == WavFormat::Int16 ? 1 : 3);
    Put16(_file, static_cast<std::uint16_t>(channels));
    Put32(_file, static_cast<std::uint32_t>(sampleRate));
    Put32(_file, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    Put16(_file, blockAlign);
    Put16(_file, bits);
    _file.write("data", 4);
    Put32(_file, 0);
    return static_cast<bool>(_file);
}

void WavWriter::Write(const float* samples, std::size_t frames) {
    if (!_file.is_open()) return;
    const std::size_t count = frames * static_cast<std::size_t>(_channels);
    if (_format == WavFormat::Float32) {
        _file.write(reinterpret_cast<const char*>(samples), static_cast<std::streamsize>(count * sizeof(float)));
        _dataBytes += count * sizeof(float);
    } else {
        std::vector<char> bytes(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            // Without the clamp, 1.5 would scale to about 49151 and wrap to a negative 16-bit
            // value.
            const float s = std::clamp(samples[i], -1.0f, 1.0f);
            const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
            bytes[2 * i] = static_cast<char>(v & 0xff);
            bytes[2 * i + 1] = static_cast<char>((v >> 8) & 0xff);
        }
        _file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        _dataBytes += bytes.size();
    }
    if (!_file) _failed = true;
}

bool WavWriter::Close() {
    if (!_file.is_open()) return !_failed;
    // The size fields have 32 bits; the cap leaves room for the 36 header bytes added below.
    const auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(_dataBytes, 0xFFFFFFFFull - 36));
    // Offsets 4 and 40 are the RIFF and data sizes that Open wrote as zero.
    _file.seekp(4);
    Put32(_file, 36 + data);
    _file.seekp(40);
    Put32(_file, data);
    _file.flush();
    if (!_file) _failed = true;
    _file.close();
    return !_failed;
}

}  // namespace engine
