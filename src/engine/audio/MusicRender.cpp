/*
 * Renders a piece as a state machine over one loop of interleaved stereo floats. For a track,
 * NextNote adds the notes to _track, the echo phases build _wet from it and add it back, and Mix
 * moves the result into _mix before BeginTrack starts the next track. After the last one, Peak and
 * Scale set the level of the whole mix. Step chooses between NextNote and Pass by _phase. The
 * position lives in members, so a render can pause between calls and carry on.
 */
#include "engine/audio/MusicRender.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SynthRenderer.h"

namespace engine {

// At 120 beats a minute and 4 steps a beat, a step is 60 / 120 / 4 = 0.125 s, so one bar of 4
// beats loops after 2 s.
MusicRender::MusicRender(const MusicDefinition& music)
    : _music(music),
      _step(MusicSequencer::StepSeconds(music)),
      _loopFrames(MusicSequencer::LoopFrames(music)),
      _stepsPerBar(music.stepsPerBeat * music.beatsPerBar),
      _seed(SynthRenderer::SeedOf(music.name)),
      _mix(_loopFrames * 2, 0.0f),
      _track(_loopFrames * 2, 0.0f) {
    // An empty loop must not reach NextNote, which takes positions modulo _loopFrames.
    if (_music.tracks.empty() || _loopFrames == 0) Advance(Phase::Peak);
    else BeginTrack();
}

// The keys of _rendered hold no instrument, gain or pan, so sounds kept from the previous track
// would be wrong here.
void MusicRender::BeginTrack() {
    const MusicTrack& t = _music.tracks[_trackIndex];
    _music.instruments.at(t.instrument);  // an unknown instrument fails here, before any work
    _trackGain = std::pow(10.0f, t.gainDb / 20.0f);
    // Music repeats itself: a note (or chord) with the same pitches, length and velocity sounds the
    // same every time, like a sampled instrument, so it is rendered once per track.
    _rendered.clear();
    _sequenceIndex = 0;
    _noteIndex = 0;
    _bar = 0;
    _phase = Phase::Notes;
}

// Rewinds to the loop's first frame; going from Echo to Echo starts another round this way.
void MusicRender::Advance(Phase next) {
    _phase = next;
    _at = 0;
}

// Handles one note or one move through the sequence. A move costs 1, so Step's loop gets ahead
// even on rests.
std::size_t MusicRender::NextNote() {
    const MusicTrack& t = _music.tracks[_trackIndex];
    if (_sequenceIndex >= t.sequence.size()) {
        const SynthRenderer::LoopEchoShape shape = SynthRenderer::ShapeLoopEcho(_loopFrames, t.echo);
        _echoPasses = shape.passes;
        _echoDelay = shape.delay;
        _echoFeedback = shape.feedback;
        _echoPass = 0;
        if (_echoPasses == 0) Advance(Phase::Mix);
        else if (_wet.size() != _track.size()) {
            _wet.assign(_track.size(), 0.0f);
            Advance(Phase::Echo);
        } else {
            // _wet still holds an earlier track's echo; clearing it is spread over steps as well.
            Advance(Phase::EchoClear);
        }
        return 1;
    }
    const std::string& name = t.sequence[_sequenceIndex];
    if (name == "-") {
        ++_bar;
        ++_sequenceIndex;
        return 1;
    }
    const MusicPattern& pattern = _music.patterns.at(name);
    if (_noteIndex >= pattern.notes.size()) {
        _bar += pattern.bars;
        ++_sequenceIndex;
        _noteIndex = 0;
        return 1;
    }
    const MusicNote& note = pattern.notes[_noteIndex++];
    const auto& layers = _music.instruments.at(t.instrument);
    float s = note.step;
    // Swing pushes the off-beat sixteenths late, as a drummer would.
    if (std::fmod(std::floor(s), 2.0f) == 1.0f && s == std::floor(s)) s += _music.swing;
    const double startSeconds = (static_cast<double>(_bar) * _stepsPerBar + s) * _step;
    const auto offset = static_cast<std::size_t>(std::llround(startSeconds * kAudioSampleRate)) % _loopFrames;
    auto [it, fresh] = _rendered.try_emplace({note.hz, note.length, note.velocity});
    std::vector<float>& sound = it->second;
    // A repeated sound costs its frames. A fresh one is still empty here and gets its cost below:
    // 1000 frames, 3 pitches and 2 layers make 1 + 6000.
    std::size_t work = sound.size() / 2 + 1;
    if (fresh) {
        float seconds = 0.0f;
        for (const auto& layer : layers) seconds = std::max(seconds, layer.start + SynthRenderer::LayerDuration(layer, note.length * _step));
        sound.assign(2 * (static_cast<std::size_t>(std::ceil(seconds * kAudioSampleRate)) + 1), 0.0f);
        // The count includes the entry just added, so it differs for each distinct sound of the
        // track and depends on the music, not on the budgets.
        std::uint32_t layerSeed = _seed ^ static_cast<std::uint32_t>(_rendered.size() * 2654435761u);
        for (float hz : note.hz)
            for (const auto& layer : layers) {
                SynthRenderer::RenderLayer(layer, hz, note.length * _step, note.velocity * _trackGain, t.pan, layerSeed, sound, 0, 0);
                layerSeed = layerSeed * 1664525u + 1013904223u;
            }
        work += (sound.size() / 2) * note.hz.size() * layers.size();
    }
    // Added around the loop: a tail past the end lands on the start.
    std::size_t at = offset;
    for (std::size_t i = 0; i < sound.size(); i += 2) {
        _track[2 * at] += sound[i];
        _track[2 * at + 1] += sound[i + 1];
        if (++at == _loopFrames) at = 0;
    }
    return work;
}

std::size_t MusicRender::Pass(std::size_t budget) {
    const std::size_t from = _at, to = std::min(_loopFrames, _at + std::max<std::size_t>(budget, 1));
    switch (_phase) {
        case Phase::EchoClear:
            std::fill(_wet.begin() + std::ptrdiff_t(2 * from), _wet.begin() + std::ptrdiff_t(2 * to), 0.0f);
            break;
        case Phase::Echo:
            SynthRenderer::LoopEchoPass(_track, _wet, {_echoDelay, _echoFeedback, _echoPasses}, from, to);
            break;
        case Phase::EchoAdd: {
            const float mix = _music.tracks[_trackIndex].echo.mix;
            for (std::size_t i = 2 * from; i < 2 * to; ++i) _track[i] += mix * _wet[i];
            break;
        }
        case Phase::Mix:
            // The track buffer is left silent for the next track.
            for (std::size_t i = 2 * from; i < 2 * to; ++i) {
                _mix[i] += _track[i];
                _track[i] = 0.0f;
            }
            break;
        case Phase::Peak:
            for (std::size_t i = 2 * from; i < 2 * to; ++i) _peak = std::max(_peak, std::abs(_mix[i]));
            break;
        case Phase::Scale:
            for (std::size_t i = 2 * from; i < 2 * to; ++i) _mix[i] *= _scale;
            break;
        default:
            break;
    }
    _at = to;
    if (_at < _loopFrames) return to - from;
    switch (_phase) {
        case Phase::EchoClear: Advance(Phase::Echo); break;
        case Phase::Echo:
            if (++_echoPass < _echoPasses) Advance(Phase::Echo);
            else Advance(Phase::EchoAdd);
            break;
        case Phase::EchoAdd: Advance(Phase::Mix); break;
        case Phase::Mix:
            if (++_trackIndex < _music.tracks.size()) BeginTrack();
            else Advance(Phase::Peak);
            break;
        case Phase::Peak:
            // A silent mix has no peak to divide by. Otherwise a peak of 2 with peakDb 0 gives a
            // scale of 0.5.
            if (_peak > 0.0f) {
                _scale = std::pow(10.0f, _music.peakDb / 20.0f) / _peak;
                Advance(Phase::Scale);
            } else {
                Advance(Phase::Done);
            }
            break;
        case Phase::Scale: Advance(Phase::Done); break;
        default: break;
    }
    return to - from;
}

bool MusicRender::Step(std::size_t budget) {
    std::size_t used = 0;
    while (_phase != Phase::Done && used < budget) {
        // A fresh note can overshoot the budget, but the loop then ends, so budget - used below
        // cannot wrap under zero.
        if (_phase == Phase::Notes) used += NextNote();
        else if (_loopFrames == 0) Advance(Phase::Done);
        else used += Pass(budget - used);
    }
    _lastStepWork = used;
    return done();
}

AudioClip MusicRender::Take() {
    // A quarter of the largest size_t is endless in practice, yet adding it to _at in Pass cannot
    // overflow.
    while (!Step(~std::size_t{0} / 4)) {
    }
    return AudioClip(_music.name, 2, std::move(_mix));
}

}  // namespace engine
