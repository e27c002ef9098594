#pragma once
// The software mixer: 48 kHz, float, stereo, in fixed blocks of kBlockFrames.
//
// Threading: everything except Render() belongs to the main thread. Render() runs on the audio
// device's thread (or on the main thread for the headless and capture devices). The two sides
// share nothing but a lock-free command queue and per-source "finished" counters, so the audio
// thread never locks, allocates or logs.
//
// Ownership: the mixer owns its groups and snapshots. It must outlive the devices that render it;
// sources that outlive it are detached (they then play nothing). Clips must outlive any playback.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioLog.h"
#include "engine/audio/LosslessPcm.h"
#include "engine/audio/AudioMixerDefinition.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioMixerSnapshot.h"
#include "engine/audio/Biquad.h"
#include "engine/audio/SpscQueue.h"

namespace engine {

class AudioClip;
class AudioPlayer;

class AudioMixer {
public:
    static constexpr int kChannels = 2;
    static constexpr int kBlockFrames = 256;
    static constexpr int kMaxVoices = 64;
    static constexpr int kMaxSources = 128;
    static constexpr int kMaxGroups = 8;
    static constexpr float kSilentDb = -80.0f;

    // Throws std::invalid_argument naming the offending group, parameter or snapshot.
    explicit AudioMixer(const AudioMixerDefinition& definition = AudioMixerDefinition::Default(), AudioLogSink log = {});
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return _name; }
    AudioMixerGroup* masterGroup() const { return _groups.front().get(); }
    AudioMixerGroup* FindGroup(std::string_view name) const;
    AudioMixerSnapshot* FindSnapshot(std::string_view name) const;
    int groupCount() const { return static_cast<int>(_groups.size()); }

    // Exposed parameters, in decibels, clamped to [-80, 20]; -80 is silence. False for an
    // unknown name (nothing changes).
    bool SetFloat(std::string_view name, float decibels);
    bool GetFloat(std::string_view name, float& decibels) const;

    void TransitionTo(const AudioMixerSnapshot& snapshot, float seconds);
    const AudioMixerSnapshot* targetSnapshot() const { return _target; }
    bool isTransitioning() const { return _elapsed < _duration; }
    // The group's present snapshot values (interpolated during a transition).
    const AudioMixerGroupSetting& currentSetting(int groupIndex) const { return _current[static_cast<std::size_t>(groupIndex)]; }

    // Advances snapshot transitions by game time and sends changed source and group values to
    // the audio thread. Call once per frame.
    void Update(float gameDeltaSeconds);

    // Audio thread: writes `frames` interleaved stereo frames of the master mix.
    void Render(float* out, int frames);
    // What Render does to time, without the sound: commands are applied, voices move on, end and
    // report as they would, but nothing is read, mixed or filtered. For devices nobody listens to.
    void Skip(int frames);

    int activeVoiceCount() const { return _activeVoices.load(std::memory_order_relaxed); }
    const AudioLogSink& log() const { return _log; }
    void SetLog(AudioLogSink log) { _log = std::move(log); }

private:
    friend class AudioPlayer;
    friend class AudioMixerSnapshot;

    struct SourceParams {
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        int group = 0;
        bool operator==(const SourceParams&) const = default;
    };
    struct Command {
        enum class Kind : std::uint8_t { Play, PlayOneShot, Stop, Params, Group };
        Kind kind = Kind::Params;
        std::int16_t slot = 0;
        std::uint32_t serial = 0;
        const AudioClip* clip = nullptr;
        float scale = 1.0f;
        SourceParams params;
        float gain = 1.0f, lowPassHz = 22000.0f, highPassHz = 10.0f;
    };
    struct Voice {
        const AudioClip* clip = nullptr;
        double position = 0.0;
        float scale = 1.0f;
        float gain = 0.0f;     // last applied, ramped towards the target each block
        int slot = -1;
        std::uint32_t serial = 0;  // non-zero: the source's main voice
        int fade = -1;             // frames left of a cut-off fade, -1 when not fading
        std::uint64_t started = 0;
        // The clip's block being played, decoded (with the frame after it).
        std::size_t block = kNoBlock;
        std::array<std::int16_t, LosslessPcm::kDecodedFrames * 2> decoded{};
    };
    static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);
    struct GroupState {
        int parent = -1;
        bool filters = false;
        float gain = 1.0f, targetGain = 1.0f;
        bool heardLastBlock = false;  // a ramp is needed only where something was sounding
        double lowPassHz = 22000.0, highPassHz = 10.0, targetLowPassHz = 22000.0, targetHighPassHz = 10.0;
        Biquad lowPass, highPass;
        alignas(16) float bus[kBlockFrames * kChannels] = {};
    };

    // AudioPlayer's side (main thread).
    int RegisterSource(AudioPlayer* source);
    void UnregisterSource(int slot);
    std::uint32_t NextSerial() { return ++_serial; }
    std::uint32_t FinishedSerial(int slot) const { return _finished[static_cast<std::size_t>(slot)].load(std::memory_order_acquire); }
    SourceParams ParamsOf(const AudioPlayer& source) const;
    bool Send(const Command& command);  // false when the queue was full and the command dropped
    void SendGroups();

    // Audio thread.
    void MixBlock();
    void SkipBlock();
    void Apply(const Command& command);
    Voice* AllocateVoice();
    void FadeVoices(int slot, bool mainOnly);
    void MixVoice(Voice& voice);
    void SkipVoice(Voice& voice);
    void EndVoice(Voice& voice);
    void ProcessGroup(GroupState& group);
    void Limit(const float* masterBus);

    std::string _name;
    AudioLogSink _log;
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> _snapshots;
    std::map<std::string, std::pair<int, float>, std::less<>> _exposed;  // name -> group, decibels

    // Main-thread snapshot state.
    const AudioMixerSnapshot* _target = nullptr;
    std::vector<AudioMixerGroupSetting> _from, _current;
    float _elapsed = 0.0f, _duration = 0.0f;
    std::vector<std::array<float, 3>> _sentGroups;

    std::vector<AudioPlayer*> _sources;  // by slot; null when free
    std::array<SourceParams, kMaxSources> _sourceParamsSent{};
    std::uint32_t _serial = 0;
    bool _queueFullReported = false;

    // Shared.
    SpscQueue<Command, 4096> _queue;
    std::array<std::atomic<std::uint32_t>, kMaxSources> _finished{};
    std::atomic<int> _activeVoices{0};

    // Audio-thread state.
    std::array<Voice, kMaxVoices> _voices{};
    std::array<SourceParams, kMaxSources> _sourceParams{};
    std::vector<GroupState> _groupStates;
    std::uint64_t _voiceClock = 0;
    alignas(16) float _block[kBlockFrames * kChannels] = {};
    int _blockRead = kBlockFrames;
    float _limiterGain = 1.0f;
};

}  // namespace engine
