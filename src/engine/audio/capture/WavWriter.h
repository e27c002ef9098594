#pragma once
// Streams interleaved float frames to a RIFF/WAVE file, as 16-bit PCM or 32-bit float; the
// header's sizes are patched on Close.
#include <cstdint>
#include <fstream>
#include <string>

namespace engine {

enum class WavFormat { Int16, Float32 };

class WavWriter {
public:
    ~WavWriter() { Close(); }
    bool Open(const std::string& path, WavFormat format, int channels, int sampleRate);
    bool isOpen() const { return _file.is_open(); }
    void Write(const float* samples, std::size_t frames);
    bool Close();  // false when anything failed to reach the file

private:
    std::ofstream _file;
    WavFormat _format = WavFormat::Int16;
    int _channels = 2;
    std::uint64_t _dataBytes = 0;
    bool _failed = false;
};

}  // namespace engine
