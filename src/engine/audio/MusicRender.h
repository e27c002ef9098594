#pragma once
// One piece of music rendered into its seamless loop in bounded steps, so a thread-less build can
// spread seconds of synthesis over many frames. Each Step does about `budget` sample frames of
// work (a note rendered or added, a stretch of the echo, mix or level passes); a single note
// longer than the budget is one step. Stepping to the end gives exactly MusicSequencer::Render's
// loop, sample for sample, whatever the budgets were.
//
// Borrows the definition: it must outlive the render. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicSequencer.h"

namespace engine {

class MusicRender {
public:
    explicit MusicRender(const MusicDefinition& music);

    // True once the loop is finished (then Take it).
    bool Step(std::size_t budget);
    bool done() const { return _phase == Phase::Done; }
    // The work the last Step did, in the budget's units: at most its budget plus one note.
    std::size_t lastStepWork() const { return _lastStepWork; }
    // The finished loop; the render is empty afterwards.
    AudioClip Take();

private:
    enum class Phase { Notes, EchoClear, Echo, EchoAdd, Mix, Peak, Scale, Done };
    void BeginTrack();
    std::size_t NextNote();  // work done; moves past the track's last note into the echo
    std::size_t Pass(std::size_t budget);
    void Advance(Phase next);

    const MusicDefinition& _music;
    float _step;
    std::size_t _loopFrames;
    int _stepsPerBar;
    std::uint32_t _seed;
    std::vector<float> _mix, _track, _wet;
    // The track being rendered and where in it.
    std::size_t _trackIndex = 0, _sequenceIndex = 0, _noteIndex = 0;
    int _bar = 0;
    float _trackGain = 1.0f;
    std::map<std::tuple<std::vector<float>, float, float>, std::vector<float>> _rendered;
    // The whole-loop passes: an index into the loop, and the echo's pass count.
    Phase _phase = Phase::Notes;
    std::size_t _at = 0;
    int _echoPass = 0, _echoPasses = 0;
    std::size_t _echoDelay = 0;
    float _echoFeedback = 0.0f, _peak = 0.0f, _scale = 1.0f;
    std::size_t _lastStepWork = 0;
};

}  // namespace engine
