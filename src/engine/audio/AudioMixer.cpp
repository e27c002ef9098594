/*
 * Mixes playing clips through a tree of groups into one limited stereo stream, steered from the
 * main thread by queued commands. The constructor builds groups, exposed parameters and snapshots;
 * afterwards Update, SetFloat and TransitionTo turn settings into plain values, and Send queues
 * those that changed. Render and Skip work in blocks: each new block first applies the queued
 * commands and then moves the voices, and in Render the groups are filtered and scaled from the
 * children up to the master, which passes through Limit. Finished serials and a voice count come
 * back the other way.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"

namespace engine {
namespace {

constexpr int kFadeFrames = 96;       // 2 ms: long enough not to click, short enough to read as a cut
constexpr int kFilterSubBlock = 32;   // cut-off sweeps move in steps this small, so they never zip
constexpr double kFilterQ = 0.70710678;  // Butterworth: no resonant bump at the cut-off
constexpr float kMaxDb = 20.0f;

// The floor maps to exact zero, not to the 0.0001 the formula would give, so a silenced group adds
// nothing. Otherwise -20 dB gives 0.1 and 20 dB gives 10.
float DecibelsToGain(float db) { return db <= AudioMixer::kSilentDb ? 0.0f : std::pow(10.0f, db / 20.0f); }

float Smoothstep(float x) { return x * x * (3.0f - 2.0f * x); }

// Moves by equal ratios, which the ear takes as even steps: halfway from 100 to 10000 is 1000, not
// 5050. Values below 1 are raised to 1 first, since the logarithm of zero is not finite.
float LerpLog(float a, float b, float w) {
    return std::exp(std::log(std::max(a, 1.0f)) + (std::log(std::max(b, 1.0f)) - std::log(std::max(a, 1.0f))) * w);
}

}  // namespace

AudioMixer::AudioMixer(const AudioMixerDefinition& def, AudioLogSink log) : _name(def.name), _log(std::move(log)) {
    const std::string where = "mixer '" + def.name + "': ";
    if (def.groups.empty()) throw std::invalid_argument(where + "field 'groups': at least the master group is needed");
    if (def.groups.size() > kMaxGroups)
        throw std::invalid_argument(where + "field 'groups': at most " + std::to_string(kMaxGroups) + " groups");
    for (std::size_t i = 0; i < def.groups.size(); ++i) {
        const auto& g = def.groups[i];
        if (g.name.empty()) throw std::invalid_argument(where + "field 'groups': a group has no name");
        // FindGroup sees just the groups added so far, which catches duplicates here and, below,
        // makes a parent come before its children. MixBlock relies on that order: a parent's index
        // is smaller than its child's.
        if (FindGroup(g.name)) throw std::invalid_argument(where + "group '" + g.name + "' is defined twice");
        auto group = std::make_unique<AudioMixerGroup>();
        group->_name = g.name;
        group->_index = static_cast<int>(i);
        group->_mixer = this;
        group->_filters = g.filters;
        if (i == 0) {
            if (!g.parent.empty()) throw std::invalid_argument(where + "group '" + g.name + "': the first group is the master and has no parent");
        } else {
            group->_parent = FindGroup(g.parent.empty() ? def.groups[0].name : g.parent);
            if (!group->_parent)
                throw std::invalid_argument(where + "group '" + g.name + "': field 'parent': no group '" + g.parent + "' listed before it");
        }
        _groups.push_back(std::move(group));
    }
    for (const auto& e : def.exposed) {
        const AudioMixerGroup* g = FindGroup(e.group);
        if (!g) throw std::invalid_argument(where + "exposed parameter '" + e.name + "': field 'group': no group '" + e.group + "'");
        if (!_exposed.emplace(e.name, std::make_pair(g->index(), std::clamp(e.value, kSilentDb, kMaxDb))).second)
            throw std::invalid_argument(where + "exposed parameter '" + e.name + "' is defined twice");
    }
    // At least one snapshot must exist, because the start falls back on the first and _target may
    // not be null. The added one leaves every group at its default setting.
    auto snapshots = def.snapshots;
    if (snapshots.empty()) snapshots.push_back({"Neutral", {}});
    for (const auto& s : snapshots) {
        if (FindSnapshot(s.name)) throw std::invalid_argument(where + "snapshot '" + s.name + "' is defined twice");
        auto snap = std::make_unique<AudioMixerSnapshot>();
        snap->_name = s.name;
        snap->_mixer = this;
        snap->_settings.assign(_groups.size(), AudioMixerGroupSetting{});
        for (const auto& [groupName, setting] : s.groups) {
            const AudioMixerGroup* g = FindGroup(groupName);
            if (!g) throw std::invalid_argument(where + "snapshot '" + s.name + "': no group '" + groupName + "'");
            snap->_settings[static_cast<std::size_t>(g->index())] = setting;
        }
        _snapshots.push_back(std::move(snap));
    }
    _target = def.startSnapshot.empty() ? _snapshots.front().get() : FindSnapshot(def.startSnapshot);
    if (!_target) throw std::invalid_argument(where + "field 'start': no snapshot '" + def.startSnapshot + "'");
    _current = _from = _target->_settings;

    _groupStates.resize(_groups.size());
    for (std::size_t i = 0; i < _groups.size(); ++i) {
        GroupState& s = _groupStates[i];
        s.parent = _groups[i]->_parent ? _groups[i]->_parent->index() : -1;
        s.filters = _groups[i]->_filters;
    }
    // A gain is never negative, so -1 differs from any real value and makes the first SendGroups
    // send every group.
    _sentGroups.assign(_groups.size(), {-1.0f, -1.0f, -1.0f});
    SendGroups();
    // Nothing renders yet, so the first values are taken at once instead of ramped from unity.
    Command c;
    while (_queue.TryPop(c)) Apply(c);
    for (auto& s : _groupStates) {
        s.gain = s.targetGain;
        s.lowPassHz = s.targetLowPassHz;
        s.highPassHz = s.targetHighPassHz;
    }
    _sources.assign(kMaxSources, nullptr);
}

AudioMixer::~AudioMixer() {
    for (AudioPlayer* s : _sources)
        if (s) s->Detach();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : _groups)
        if (g->name() == name) return g.get();
    return nullptr;
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
    for (const auto& s : _snapshots)
        if (s->name() == name) return s.get();
    return nullptr;
}

// An infinite value is clamped to the nearer end, but NaN is turned away because the clamp would
// let it through.
bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    auto it = _exposed.find(name);
    if (it == _exposed.end() || std::isnan(decibels)) return false;
    it->second.second = std::clamp(decibels, kSilentDb, kMaxDb);
    SendGroups();
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
    auto it = _exposed.find(name);
    if (it == _exposed.end()) return false;
    decibels = it->second.second;
    return true;
}

void AudioMixer::TransitionTo(const AudioMixerSnapshot& snapshot, float seconds) {
    if (snapshot._mixer != this) {
        AudioLogWrite(_log, AudioLogLevel::Warning, "snapshot '" + snapshot.name() + "' belongs to another mixer");
        return;
    }
    // Starting from the present blend rather than the old target means a transition cut short by
    // another goes on without a jump.
    _from = _current;
    _target = &snapshot;
    _elapsed = 0.0f;
    _duration = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    if (_duration == 0.0f) {
        _current = snapshot._settings;
        SendGroups();
    }
}

void AudioMixer::Update(float gameDeltaSeconds) {
    if (_elapsed < _duration) {
        if (std::isfinite(gameDeltaSeconds) && gameDeltaSeconds > 0.0f) _elapsed += gameDeltaSeconds;
        // Frame times summed in float fall a hair short of the duration; that hair is done.
        if (_duration - _elapsed < 1e-4f) _elapsed = _duration;
        // After 0.5 s of a 2 s transition the ratio is 0.25 and w is 0.15625, so a volume going
        // from 0 to -40 dB stands at -6.25 dB.
        const float w = Smoothstep(std::min(_elapsed / _duration, 1.0f));
        for (std::size_t i = 0; i < _current.size(); ++i) {
            const auto& a = _from[i];
            const auto& b = _target->_settings[i];
            _current[i].volumeDb = a.volumeDb + (b.volumeDb - a.volumeDb) * w;
            _current[i].lowPassHz = LerpLog(a.lowPassHz, b.lowPassHz, w);
            _current[i].highPassHz = LerpLog(a.highPassHz, b.highPassHz, w);
        }
    }
    // Runs on frames without a transition too: a group value dropped by a full queue was not
    // recorded as sent and must be tried again. The source parameters below work the same way.
    SendGroups();
    for (AudioPlayer* s : _sources) {
        if (!s) continue;
        Command c;
        c.kind = Command::Kind::Params;
        c.slot = static_cast<std::int16_t>(s->_slot);
        c.params = ParamsOf(*s);
        if (!(c.params == _sourceParamsSent[static_cast<std::size_t>(s->_slot)])) Send(c);
    }
}

// A group's level is its snapshot volume plus each exposed parameter aimed at it, in decibels: -10
// and 6 make -4. Silence in any one of them wins, as -80 plus a parameter at 20 would otherwise be
// a faint -60.
void AudioMixer::SendGroups() {
    for (std::size_t i = 0; i < _groups.size(); ++i) {
        float db = _current[i].volumeDb;
        bool silent = db <= kSilentDb;
        for (const auto& [name, value] : _exposed)
            if (value.first == static_cast<int>(i)) {
                db += value.second;
                silent = silent || value.second <= kSilentDb;
            }
        const std::array<float, 3> v{silent ? 0.0f : DecibelsToGain(std::min(db, kMaxDb)), _current[i].lowPassHz, _current[i].highPassHz};
        if (v == _sentGroups[i]) continue;
        Command c;
        c.kind = Command::Kind::Group;
        c.slot = static_cast<std::int16_t>(i);
        c.gain = v[0];
        c.lowPassHz = v[1];
        c.highPassHz = v[2];
        if (Send(c)) _sentGroups[i] = v;
    }
}

int AudioMixer::RegisterSource(AudioPlayer* source) {
    for (int i = 0; i < kMaxSources; ++i)
        if (!_sources[static_cast<std::size_t>(i)]) {
            _sources[static_cast<std::size_t>(i)] = source;
            // ParamsOf never gives a negative volume, so this mark makes the next Update send the
            // new owner's parameters, unless another command has carried them by then.
            _sourceParamsSent[static_cast<std::size_t>(i)] = SourceParams{-1.0f};
            return i;
        }
    AudioLogWrite(_log, AudioLogLevel::Warning, "too many audio sources (" + std::to_string(kMaxSources) + "); this one stays silent");
    return -1;
}

// The slot must be one that RegisterSource returned, not -1, because it indexes arrays unchecked.
// It is free for a new source at once: the queue keeps order, so the new owner's commands are
// applied after this Stop.
void AudioMixer::UnregisterSource(int slot) {
    Command c;
    c.kind = Command::Kind::Stop;
    c.slot = static_cast<std::int16_t>(slot);
    c.serial = 0;
    // Repeating the last parameters sent lets the voices fade from their present volume instead of
    // jumping to the defaults.
    c.params = _sourceParamsSent[static_cast<std::size_t>(slot)];
    Send(c);
    _sources[static_cast<std::size_t>(slot)] = nullptr;
}

// The audio thread uses these values unchecked, so they are made valid here. Pitch stays above
// zero, which keeps a voice moving forward, and a missing group or one of another mixer falls back
// to the master, so the index fits this mixer.
AudioMixer::SourceParams AudioMixer::ParamsOf(const AudioPlayer& s) const {
    SourceParams p;
    p.volume = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 4.0f) : 0.0f;
    p.pitch = std::isfinite(s.pitch) ? std::clamp(s.pitch, 1.0f / 16.0f, 16.0f) : 1.0f;
    p.loop = s.loop;
    p.group = (s.outputAudioMixerGroup && s.outputAudioMixerGroup->audioMixer() == this) ? s.outputAudioMixerGroup->index() : 0;
    return p;
}

bool AudioMixer::Send(const Command& command) {
    if (_queue.TryPush(command)) {
        // For a Group command the slot is a group index, so it must not write into the per-source
        // record.
        if (command.kind != Command::Kind::Group) _sourceParamsSent[static_cast<std::size_t>(command.slot)] = command.params;
        _queueFullReported = false;
        return true;
    }
    if (!_queueFullReported)
        AudioLogWrite(_log, AudioLogLevel::Warning, "audio command queue full: the audio device is not pulling; commands are dropped");
    _queueFullReported = true;
    return false;
}

// ---- audio thread ------------------------------------------------------------------------

void AudioMixer::Render(float* out, int frames) {
    // Requests need not match the block size. On the first call, 480 frames take a whole block of
    // 256 and 224 of a second; the 32 left open the next call. Commands thus take effect at block
    // starts, 256 frames or about 5.3 ms apart.
    while (frames > 0) {
        if (_blockRead == kBlockFrames) {
            MixBlock();
            _blockRead = 0;
        }
        const int n = std::min(frames, kBlockFrames - _blockRead);
        std::memcpy(out, _block + _blockRead * kChannels, sizeof(float) * static_cast<std::size_t>(n * kChannels));
        out += n * kChannels;
        frames -= n;
        _blockRead += n;
    }
}

void AudioMixer::Skip(int frames) {
    while (frames > 0) {
        if (_blockRead == kBlockFrames) {
            SkipBlock();
            _blockRead = 0;
        }
        const int n = std::min(frames, kBlockFrames - _blockRead);
        frames -= n;
        _blockRead += n;
    }
}

void AudioMixer::SkipBlock() {
    Command c;
    while (_queue.TryPop(c)) Apply(c);
    int active = 0;
    for (Voice& v : _voices) {
        if (!v.clip) continue;
        SkipVoice(v);
        if (v.clip) ++active;
    }
    _activeVoices.store(active, std::memory_order_relaxed);
    // Nothing was heard: the next mixed block starts at the groups' targets, as after silence.
    for (auto& g : _groupStates) {
        g.heardLastBlock = false;
        g.gain = g.targetGain;
        g.lowPassHz = g.targetLowPassHz;
        g.highPassHz = g.targetHighPassHz;
    }
    _limiterGain = 1.0f;
}

void AudioMixer::MixBlock() {
    Command c;
    while (_queue.TryPop(c)) Apply(c);
    for (auto& g : _groupStates) std::fill(std::begin(g.bus), std::end(g.bus), 0.0f);
    int active = 0;
    for (Voice& v : _voices) {
        if (!v.clip) continue;
        MixVoice(v);
        if (v.clip) ++active;
    }
    _activeVoices.store(active, std::memory_order_relaxed);
    // Walking from the last group to the first finishes each child before the parent that sums it.
    // With master 0, its child 1 and that one's child 2, the order is 2, 1, 0, and the master goes
    // to Limit with everything in it.
    for (std::size_t i = _groupStates.size(); i-- > 0;) {
        GroupState& g = _groupStates[i];
        ProcessGroup(g);
        if (g.parent >= 0) {
            float* dst = _groupStates[static_cast<std::size_t>(g.parent)].bus;
            for (int k = 0; k < kBlockFrames * kChannels; ++k) dst[k] += g.bus[k];
        } else {
            Limit(g.bus);
        }
    }
}

// Music and a burst of effects can add up past full scale. Rather than clip, the master gain
// dips at once to keep the peak at the ceiling and recovers over ~80 ms: loud overlaps get a
// little quieter instead of distorted; anything below the ceiling passes untouched.
void AudioMixer::Limit(const float* bus) {
    constexpr float kCeiling = 0.89f;  // -1 dBFS
    static const float release = 1.0f - std::exp(-1.0f / (0.08f * kAudioSampleRate));
    for (int i = 0; i < kBlockFrames; ++i) {
        const float l = bus[2 * i], r = bus[2 * i + 1];
        const float peak = std::max(std::abs(l), std::abs(r));
        _limiterGain += (1.0f - _limiterGain) * release;
        // Tested after the recovery step, so the gain cannot creep past the ceiling. A peak of
        // 1.78 at gain 1 sets the gain to 0.5; both channels share it, which keeps the stereo
        // balance.
        if (peak * _limiterGain > kCeiling) _limiterGain = kCeiling / peak;
        _block[2 * i] = std::clamp(l * _limiterGain, -1.0f, 1.0f);
        _block[2 * i + 1] = std::clamp(r * _limiterGain, -1.0f, 1.0f);
    }
}

void AudioMixer::Apply(const Command& c) {
    const auto slot = static_cast<std::size_t>(c.slot);
    switch (c.kind) {
        case Command::Kind::Group: {
            GroupState& g = _groupStates[slot];
            g.targetGain = c.gain;
            g.targetLowPassHz = c.lowPassHz;
            g.targetHighPassHz = c.highPassHz;
            return;
        }
        case Command::Kind::Params: _sourceParams[slot] = c.params; return;
        case Command::Kind::Stop:
            _sourceParams[slot] = c.params;
            // Fading takes the serial from the voices first, so their later end does not overwrite
            // the serial stored next.
            FadeVoices(c.slot, false);
            _finished[slot].store(c.serial, std::memory_order_release);
            return;
        case Command::Kind::Play:
        case Command::Kind::PlayOneShot: {
            _sourceParams[slot] = c.params;
            const bool main = c.kind == Command::Kind::Play;
            if (main) FadeVoices(c.slot, true);
            Voice* v = AllocateVoice();
            if (!v) {
                if (main) _finished[slot].store(c.serial, std::memory_order_release);
                return;
            }
            v->clip = c.clip;
            // Forces a decode on the first frame; the buffer may still hold the same block number
            // of another clip.
            v->block = kNoBlock;
            v->position = 0.0;
            v->scale = std::isfinite(c.scale) ? std::max(c.scale, 0.0f) : 0.0f;
            v->gain = c.params.volume * v->scale;
            v->slot = c.slot;
            v->serial = main ? c.serial : 0;
            v->fade = -1;
            v->started = ++_voiceClock;
            return;
        }
    }
}

// Clearing the serial turns a voice into a tail that neither loops nor reports its end. Voices
// already fading are passed over, or repeated stops would keep restarting the fade.
void AudioMixer::FadeVoices(int slot, bool mainOnly) {
    for (Voice& v : _voices)
        if (v.clip && v.slot == slot && v.fade < 0 && (!mainOnly || v.serial != 0)) {
            v.fade = kFadeFrames;
            v.serial = 0;
        }
}

// Takes a free voice if there is one; otherwise fading voices go first, then one-shots, then main
// voices, the oldest first within a rank. An old main voice thus outlives a newer one-shot.
AudioMixer::Voice* AudioMixer::AllocateVoice() {
    Voice* victim = nullptr;
    auto rank = [](const Voice& v) { return v.fade >= 0 ? 0 : (v.serial == 0 ? 1 : 2); };
    for (Voice& v : _voices) {
        if (!v.clip) return &v;
        if (!victim || rank(v) < rank(*victim) || (rank(v) == rank(*victim) && v.started < victim->started)) victim = &v;
    }
    // A main voice taken over here does not reach EndVoice, so its serial has to be stored now or
    // its end would go unreported.
    if (victim && victim->serial != 0)
        _finished[static_cast<std::size_t>(victim->slot)].store(victim->serial, std::memory_order_release);
    return victim;
}

// Adds one block of the voice to its group's bus, reading between the clip's frames to follow the
// pitch. Volume is ramped over the block, while pitch, loop and group hold for all of it.
void AudioMixer::MixVoice(Voice& v) {
    // Music still being rendered keeps its time in silence, so it is in step once it sounds.
    if (!v.clip->ready()) {
        SkipVoice(v);
        return;
    }
    const SourceParams& p = _sourceParams[static_cast<std::size_t>(v.slot)];
    float* bus = _groupStates[static_cast<std::size_t>(p.group)].bus;
    const AudioClip& clip = *v.clip;
    const LosslessPcm& pcm = clip.pcm();
    const float unit = clip.sampleScale();
    const std::size_t frames = clip.frames();
    const bool stereo = clip.channels() == 2;
    const bool loop = v.serial != 0 && p.loop && frames > 0;
    const double step = p.pitch;
    const float target = p.volume * v.scale;
    const float dg = (target - v.gain) / kBlockFrames;
    float gain = v.gain;
    double pos = v.position;
    bool ended = false;
    for (int i = 0; i < kBlockFrames; ++i) {
        if (pos >= static_cast<double>(frames)) {
            if (!loop) { ended = true; break; }
            // The remainder keeps the overshoot, so the timing stays even across the seam: with
            // 1000 frames and pitch 1.5, position 1000.5 wraps to 0.5.
            pos = std::fmod(pos, static_cast<double>(frames));
        }
        const auto i0 = static_cast<std::size_t>(pos);
        const auto t = static_cast<float>(pos - static_cast<double>(i0));
        // After its last frame a clip that does not loop blends towards silence; a looping one
        // blends into its first frame.
        const bool hasNext = i0 + 1 < frames || loop;
        if (i0 / LosslessPcm::kBlockFrames != v.block) {
            v.block = i0 / LosslessPcm::kBlockFrames;
            pcm.DecodeBlock(v.block, v.decoded.data());
        }
        // The decoded block ends with the frame after it (the clip's first after its last block).
        const std::size_t j0 = i0 - v.block * LosslessPcm::kBlockFrames, j1 = j0 + 1;
        const std::int16_t* d = v.decoded.data();
        float l, r;
        if (stereo) {
            const float l0 = d[2 * j0] * unit, r0 = d[2 * j0 + 1] * unit;
            const float l1 = hasNext ? d[2 * j1] * unit : 0.0f, r1 = hasNext ? d[2 * j1 + 1] * unit : 0.0f;
            l = l0 + (l1 - l0) * t;
            r = r0 + (r1 - r0) * t;
        } else {
            const float s0 = d[j0] * unit, s1 = hasNext ? d[j1] * unit : 0.0f;
            l = r = s0 + (s1 - s0) * t;
        }
        gain += dg;
        float g = gain;
        // The factor runs from 96/96 down to 0/96, so a cut voice sounds for 97 frames, if the
        // clip lasts that long, and ends on zero.
        if (v.fade >= 0) {
            g *= static_cast<float>(v.fade) / kFadeFrames;
            if (--v.fade < 0) { ended = true; bus[2 * i] += l * g; bus[2 * i + 1] += r * g; break; }
        }
        bus[2 * i] += l * g;
        bus[2 * i + 1] += r * g;
        pos += step;
    }
    v.position = pos;
    v.gain = target;
    if (ended) EndVoice(v);
}

// MixVoice's walk through the clip, step for step (so a voice ends on the same block either way),
// with the reading and summing left out.
void AudioMixer::SkipVoice(Voice& v) {
    if (!v.clip->ready()) v.clip->MarkWanted();
    const SourceParams& p = _sourceParams[static_cast<std::size_t>(v.slot)];
    const double frames = static_cast<double>(v.clip->frames());
    const bool loop = v.serial != 0 && p.loop && frames > 0;
    const double step = p.pitch;
    double pos = v.position;
    bool ended = false;
    for (int i = 0; i < kBlockFrames;) {
        if (pos >= frames) {
            if (!loop) { ended = true; break; }
            pos = std::fmod(pos, frames);
        }
        if (v.fade >= 0) {
            if (--v.fade < 0) { ended = true; break; }
            pos += step;
            ++i;
            continue;
        }
        // No fade: frame by frame while the end test above would pass, the same sums as one at a
        // time (and at least one frame, whatever the position holds). At pitch 1 from a whole
        // frame every sum is exact, so those frames are added at once.
        if (step == 1.0 && pos == std::floor(pos) && pos < 0x1p52) {
            // At frame 900 of 1000 with a whole block to go, 100 frames are added at once; the
            // next pass then ends the voice or wraps it to 0.
            const double toEnd = std::max(1.0, frames - pos);
            const int n = static_cast<int>(std::min(static_cast<double>(kBlockFrames - i), toEnd));
            pos += n;
            i += n;
            continue;
        }
        do {
            pos += step;
            ++i;
        } while (i < kBlockFrames && pos < frames);
    }
    v.position = pos;
    v.gain = p.volume * v.scale;
    if (ended) EndVoice(v);
}

// Serial 0 belongs to one-shots and cut-off voices, whose end must not pass for the end of a main
// voice. The null clip is what marks the voice free for AllocateVoice.
void AudioMixer::EndVoice(Voice& v) {
    if (v.serial != 0) _finished[static_cast<std::size_t>(v.slot)].store(v.serial, std::memory_order_release);
    v.clip = nullptr;
    v.serial = 0;
}

// Works in place on a bus that already holds its voices and children: filters first, if the group
// has them, then gain. A silent bus is filtered too, so what still rings in the filters is passed
// on.
void AudioMixer::ProcessGroup(GroupState& g) {
    bool heard = false;
    // Judged on the input, before filters and gain, so a group muted by its gain still counts as
    // sounding and ramps when turned up.
    for (float v : g.bus) heard = heard || v != 0.0f;
    if (!g.heardLastBlock) {
        // Nothing sounded before this block, so new values can take effect at once: a sound
        // that starts now starts at the volume and colour it was asked for.
        g.gain = g.targetGain;
        g.lowPassHz = g.targetLowPassHz;
        g.highPassHz = g.targetHighPassHz;
    }
    g.heardLastBlock = heard;
    if (g.filters) {
        const int subBlocks = kBlockFrames / kFilterSubBlock;
        const bool moving = g.lowPassHz != g.targetLowPassHz || g.highPassHz != g.targetHighPassHz;
        for (int s = 0; s < subBlocks; ++s) {
            if (moving || s == 0) {
                // With 8 sub-blocks w runs from 1/8 to 8/8, so the last one lands on the target;
                // when nothing moves, the coefficients are set once per block.
                const auto w = static_cast<float>(s + 1) / static_cast<float>(subBlocks);
                const double lp = LerpLog(static_cast<float>(g.lowPassHz), static_cast<float>(g.targetLowPassHz), moving ? w : 1.0f);
                const double hp = LerpLog(static_cast<float>(g.highPassHz), static_cast<float>(g.targetHighPassHz), moving ? w : 1.0f);
                g.lowPass.SetCoefficients(BiquadCoefficients::Make(BiquadType::LowPass, lp, kFilterQ, kAudioSampleRate));
                g.highPass.SetCoefficients(BiquadCoefficients::Make(BiquadType::HighPass, hp, kFilterQ, kAudioSampleRate));
            }
            float* chunk = g.bus + s * kFilterSubBlock * kChannels;
            g.lowPass.Process(chunk, kFilterSubBlock, kChannels);
            g.highPass.Process(chunk, kFilterSubBlock, kChannels);
        }
        g.lowPassHz = g.targetLowPassHz;
        g.highPassHz = g.targetHighPassHz;
    }
    const float dg = (g.targetGain - g.gain) / kBlockFrames;
    float gain = g.gain;
    for (int i = 0; i < kBlockFrames; ++i) {
        gain += dg;
        g.bus[2 * i] *= gain;
        g.bus[2 * i + 1] *= gain;
    }
    g.gain = g.targetGain;
}

}  // namespace engine
