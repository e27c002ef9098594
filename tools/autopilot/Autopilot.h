#pragma once
// The autopilot (`powderdash --autopilot`): a bot that plays the running scene the way a player's
// finger does, through the real input path only. Before each frame takes its input it looks at the
// scene — the HUD's steering slider and panels, the rider, what lies ahead on the "Interactable" and
// "Obstacles" layers — decides (LinePlanner), and puts one pointer event into engine::Input: it taps
// to start the level, holds and drags the slider's handle to steer, lifts and flicks upwards to jump,
// and presses back to leave a pause. It touches no game state itself, so a run it plays is a pure
// function of seed and content, and `--record` during it gives a replay of the same run.
//
// In trick mode the finger plays the mini-game on the screen instead (TrickPlayer).
//
// The bot adds the key "autopilot" to the frame trace: {target, steer, jump, blocked, crashing,
// trickSegment, trickActions}.
#include <functional>
#include <string>

#include "autopilot/AutopilotSettings.h"
#include "autopilot/Finger.h"
#include "autopilot/HudView.h"
#include "autopilot/LinePlanner.h"
#include "autopilot/MenuView.h"
#include "autopilot/RiderModel.h"
#include "autopilot/SlopeView.h"
#include "autopilot/TrickPlayer.h"

namespace engine { struct MainLoopOptions; }

namespace autopilot {

class Autopilot {
public:
    explicit Autopilot(AutopilotSettings settings = {});
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Adds the bot's step to the loop's before-frame hooks; the bot must outlive the loop's run.
    void Attach(engine::MainLoopOptions& loop);
    // One frame's look, decision and pointer event (what the hook runs).
    void Step(long frame);

    // Called with the frame number as each step begins, by every autopilot of the process: frame
    // benchmarks time the program's own loop by it. Empty unless a benchmark sets it.
    static inline std::function<void(long frame)> stepObserver;
    // Called as each step ends: benchmarks tell the bot's own time from the game's by it.
    static inline std::function<void(long frame)> stepEndObserver;

    const Plan& lastPlan() const { return _plan; }
    bool crashing() const { return _crashing; }

private:
    AutopilotSettings _settings;
    HudView _hud;
    MenuView _menu;
    std::string _scene;
    SlopeView _slope;
    RiderModel _model;
    LinePlanner _planner;
    Finger _finger;
    TrickPlayer _tricks;
    Plan _plan;
    bool _tapped = false;
    bool _playing = false;
    bool _crashing = false;
    bool _overSaid = false;
    bool _dialogueSaid = false;
    double _startTime = 0.0;
    long _nextTap = 0;
    int _pausedFrames = 0;

    void NoticeSceneChange(long frame);
    void Play(const SlopeSnapshot& s);
    void Steer(float value);
    void StandBy();
};

}  // namespace autopilot
