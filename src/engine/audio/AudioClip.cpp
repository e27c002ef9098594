/*
 * Converts float audio to coded 16-bit values with one scale per clip, and back. Imported audio
 * goes through FromPcm, which settles channel count and rate before the sample constructor does
 * the coding. A clip built from a length alone starts pending; Fill later moves a rendered clip's
 * data into it and only then raises the ready flag that readers wait on.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

#if defined(PD_NO_THREADS)
namespace {
// 4 * 48000 = 192000 frames, or four seconds.
constexpr std::size_t kPlainAboveFrames = 4 * kAudioSampleRate;  // longer than any effect
}  // namespace
#endif

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : _name(std::move(name)), _channels(channels), _frames(0) {
    // Checked before the division below, which a channel count of 0 would break.
    if (_channels != 1 && _channels != 2)
        throw std::invalid_argument("AudioClip '" + _name + "': channels must be 1 or 2");
    // An incomplete last frame is dropped: 7 stereo samples give 3 frames, so 6 values are stored.
    _frames = samples.size() / static_cast<std::size_t>(_channels);
    const std::size_t count = _frames * static_cast<std::size_t>(_channels);
    // Starting at 1 keeps quiet clips from being scaled up. A peak of 2 gives a scale of 2/32767,
    // and a sample of 1.0 is then stored as 16384. Infinite samples are skipped, as one would
    // spoil the scale for the whole clip.
    float peak = 1.0f;
    for (std::size_t i = 0; i < count; ++i)
        if (std::isfinite(samples[i])) peak = std::max(peak, std::abs(samples[i]));
    _scale = peak / 32767.0f;
    const float toPcm = 32767.0f / peak;
    std::vector<std::int16_t> pcm(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float v = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        // The clamp holds the value within 16 bits should float rounding carry the peak past
        // 32767.
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(v * toPcm, -32767.0f, 32767.0f)));
    }
    samples = {};  // the float copy goes before the coded one is made
#if defined(PD_NO_THREADS)
    // Without worker threads a piece of music is made in steps between frames, but coding it
    // would take one step of tens of milliseconds: music stays plain there, effects are coded.
    const auto coding = _frames > kPlainAboveFrames ? LosslessPcm::Coding::Plain : LosslessPcm::Coding::Predicted;
#else
    const auto coding = LosslessPcm::Coding::Predicted;
#endif
    _pcm = LosslessPcm(pcm.data(), _frames, _channels, coding);
}

AudioClip::AudioClip(std::string name, int channels, std::size_t frames)
    : _name(std::move(name)), _channels(channels), _frames(frames), _ready(false) {
    if (_channels != 1 && _channels != 2)
        throw std::invalid_argument("AudioClip '" + _name + "': channels must be 1 or 2");
}

// Atomics cannot be moved, so their values are loaded and set by hand. The move as a whole is not
// atomic: no other thread may use either clip meanwhile.
AudioClip::AudioClip(AudioClip&& other) noexcept
    : Asset(std::move(other)), _name(std::move(other._name)), _channels(other._channels), _frames(other._frames),
      _pcm(std::move(other._pcm)), _scale(other._scale), _ready(other._ready.load(std::memory_order_acquire)),
      _wanted(other._wanted.load(std::memory_order_relaxed)) {}

AudioClip& AudioClip::operator=(AudioClip&& other) noexcept {
    Asset::operator=(std::move(other));
    _name = std::move(other._name);
    _channels = other._channels;
    _frames = other._frames;
    _pcm = std::move(other._pcm);
    _scale = other._scale;
    _ready.store(other._ready.load(std::memory_order_acquire), std::memory_order_release);
    _wanted.store(other._wanted.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

void AudioClip::Fill(AudioClip&& rendered) {
    // Readers that have seen the flag use the samples without a lock, so they must not be replaced
    // afterwards.
    if (ready()) throw std::invalid_argument("AudioClip '" + _name + "': has its samples already");
    if (rendered._channels != _channels || rendered._frames != _frames)
        throw std::invalid_argument("AudioClip '" + _name + "': the rendered samples are not the announced length");
    // The rendered clip may itself be pending; this blocks until it has its samples.
    rendered.WaitReady();
    _pcm = std::move(rendered._pcm);
    _scale = rendered._scale;
    // Pairs with the acquire loads in ready() and WaitReady(): a thread that sees true also sees
    // the samples and scale written above.
    _ready.store(true, std::memory_order_release);
    _ready.notify_all();
}

void AudioClip::WaitReady() const {
    while (!_ready.load(std::memory_order_acquire)) _ready.wait(false, std::memory_order_acquire);
}

std::vector<float> AudioClip::samples() const {
    WaitReady();
    const std::vector<std::int16_t> pcm = _pcm.DecodeAll();
    std::vector<float> out(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) out[i] = static_cast<float>(pcm[i]) * _scale;
    return out;
}

AudioClip AudioClip::FromPcm(std::string name, int channels, int sampleRate, const std::vector<float>& samples) {
    if (channels < 1 || sampleRate <= 0)
        throw std::invalid_argument("AudioClip '" + name + "': bad channel count or sample rate");
    const int outChannels = std::min(channels, 2);
    const std::size_t inFrames = samples.size() / static_cast<std::size_t>(channels);
    auto at = [&](std::ptrdiff_t frame, int c) {
        // Repeats the first and last frame beyond the ends, so interpolation may ask for one frame
        // before and two after.
        frame = std::clamp<std::ptrdiff_t>(frame, 0, static_cast<std::ptrdiff_t>(inFrames) - 1);
        return samples[static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    };
    // Must come before any call of at(), whose upper limit would be -1 for empty input.
    if (inFrames == 0) return AudioClip(std::move(name), outChannels, {});
    if (sampleRate == kAudioSampleRate) {
        std::vector<float> out(inFrames * static_cast<std::size_t>(outChannels));
        for (std::size_t f = 0; f < inFrames; ++f)
            for (int c = 0; c < outChannels; ++c)
                out[f * static_cast<std::size_t>(outChannels) + static_cast<std::size_t>(c)] = at(static_cast<std::ptrdiff_t>(f), c);
        return AudioClip(std::move(name), outChannels, std::move(out));
    }
    // Input frames per output frame: 24000 Hz gives 0.5, so 100 input frames become 200.
    const double step = static_cast<double>(sampleRate) / kAudioSampleRate;
    const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(inFrames) / step));
    std::vector<float> out(outFrames * static_cast<std::size_t>(outChannels));
    for (std::size_t f = 0; f < outFrames; ++f) {
        // Computed afresh from f, so rounding errors do not add up over a long clip.
        const double pos = static_cast<double>(f) * step;
        const auto i = static_cast<std::ptrdiff_t>(pos);
        // With a step of 0.5, output frame 3 lies at 1.5: i is 1, t is 0.5, and input frames 0 to
        // 3 are blended.
        const auto t = static_cast<float>(pos - static_cast<double>(i));
        for (int c = 0; c < outChannels; ++c) {
            // Catmull-Rom: smooth enough for imported recordings, no ringing.
            const float p0 = at(i - 1, c), p1 = at(i, c), p2 = at(i + 1, c), p3 = at(i + 2, c);
            const float v = p1 + 0.5f * t * (p2 - p0 + t * (2.f * p0 - 5.f * p1 + 4.f * p2 - p3 + t * (3.f * (p1 - p2) + p3 - p0)));
            out[f * static_cast<std::size_t>(outChannels) + static_cast<std::size_t>(c)] = v;
        }
    }
    return AudioClip(std::move(name), outChannels, std::move(out));
}

}  // namespace engine
