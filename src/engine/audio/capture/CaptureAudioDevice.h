#pragma once
// Headless device that keeps what it mixed: Advance(seconds) or RenderFrames(n) renders the
// master mix and appends it to a WAV file (streamed, so long runs do not grow memory) and, when
// asked, to memory for tests to measure.
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/capture/WavWriter.h"

namespace engine {

class CaptureAudioDevice final : public AudioDevice {
public:
    struct Options {
        std::string path;  // empty: memory only
        WavFormat format = WavFormat::Int16;
        bool keepInMemory = false;
    };
    // Check isOpen(): a path that cannot be written leaves a device that only keeps time.
    CaptureAudioDevice(AudioMixer& mixer, Options options, AudioLogSink log = {});
    ~CaptureAudioDevice() override;

    const char* name() const override { return "capture"; }
    void Advance(double seconds) override;
    void RenderFrames(std::size_t frames);
    bool isOpen() const { return _wav.isOpen(); }
    // Writes the WAV header's final sizes and closes the file; false (and one error line) when
    // the file could not be completed. Further rendering goes to memory only.
    bool Finish();

    const std::vector<float>& samples() const { return _samples; }  // interleaved stereo
    void ClearSamples() { _samples.clear(); }
    std::size_t framesRendered() const { return _framesRendered; }

private:
    AudioMixer& _mixer;
    Options _options;
    AudioLogSink _log;
    WavWriter _wav;
    double _pendingFrames = 0.0;
    std::size_t _framesRendered = 0;
    std::vector<float> _scratch;
    std::vector<float> _samples;
};

}  // namespace engine
