#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Screen.h"

namespace autopilot {

using namespace engine;

namespace {

constexpr const char* kTraceKey = "autopilot";
// Taps land in the screen's upper middle, swipes start in its middle: away from the slider.
vec2 TapPoint() { return vec2(0.5f * float(Screen::width()), 0.6f * float(Screen::height())); }
vec2 SwipeStart() { return vec2(0.5f * float(Screen::width()), 0.4f * float(Screen::height())); }

}  // namespace

Autopilot::Autopilot(AutopilotSettings settings) : _settings(settings), _tricks(settings.badTricks) {
    Trace::AddWriter(kTraceKey, [this](json& line) {
        line[kTraceKey] = {{"target", _plan.targetX}, {"steer", _plan.steer}, {"jump", _plan.jump}, {"blocked", _plan.blocked}, {"crashing", _crashing},
                           {"trickSegment", _tricks.lastSegment()}, {"trickActions", _tricks.actions()}};
    });
}

Autopilot::~Autopilot() { Trace::RemoveWriter(kTraceKey); }

void Autopilot::Attach(MainLoopOptions& loop) {
    loop.beforeFrame.push_back([this](long frame) { Step(frame); });
}

void Autopilot::NoticeSceneChange(long frame) {
    const std::string scene = SceneManager::Get().activeSceneName();
    if (scene == _scene) return;
    // A new scene starts the bot afresh: the finger lifts and the level waits for its start tap.
    _scene = scene;
    _finger.Reset();
    _menu.Forget();
    _tapped = _playing = _overSaid = false;
    _pausedFrames = 0;
    _nextTap = frame;
}

void Autopilot::Step(long frame) {
    if (stepObserver) stepObserver(frame);
    NoticeSceneChange(frame);
    _hud.Refresh();
    if (!_hud.hasSlider() && !_hud.DialogueTapPoint()) {
        // A menu: press what leads to the first level once it has come to rest on the screen.
        const auto tap = _menu.NextTap();
        if (tap && !_finger.busy() && frame >= _nextTap) {
            _finger.Tap(*tap);
            _nextTap = frame + 30;
        }
        _finger.Feed();
        return;
    }
    const SlopeSnapshot& s = _slope.Look();
    _model.Observe(s, _finger.down() && _hud.sliderUsable() ? _hud.sliderValue() : 0.0f);
    _plan.jump = false;

    const bool over = _hud.PanelShown(Panel::GameOver) || _hud.PanelShown(Panel::Win);
    const bool paused = _hud.PanelShown(Panel::Pause);
    const bool waitingForStart = _hud.PanelShown(Panel::Start);
    if (!_finger.busy()) {
        if (over) {
            if (!_overSaid) Log::Info(std::string("Autopilot: the run is over (") + (_hud.PanelShown(Panel::Win) ? "won" : "game over") + ")");
            _overSaid = true;
            StandBy();
        } else if (paused) {
            StandBy();
            // A pause the bot did not ask for (focus lost): resume as a player would.
            if (++_pausedFrames == 30) _finger.BackKey();
        } else if (const auto dialogue = _hud.DialogueTapPoint()) {
            // A dialogue goes on when its panel is tapped; the first tap also starts the level.
            _pausedFrames = 0;
            if (frame >= _nextTap) {
                if (!_dialogueSaid) Log::Info("Autopilot: tapping through the dialogue");
                _dialogueSaid = true;
                _finger.Tap(*dialogue);
                _tapped = true;
                _nextTap = frame + 20;
            }
        } else if (waitingForStart || (!_tapped && !_hud.hasSlider() && frame >= 10)) {
            _pausedFrames = 0;
            if (frame >= _nextTap) {
                _finger.Tap(TapPoint());
                _tapped = true;
                _nextTap = frame + 20;
            }
        } else if (_tapped) {
            _pausedFrames = 0;
            if (!_playing) {
                _playing = true;
                _startTime = Time::time;
            }
            if (!_tricks.Step(frame, _finger)) Play(s);
        }
    }
    _finger.Feed();
    if (stepEndObserver) stepEndObserver(frame);
}

void Autopilot::Play(const SlopeSnapshot& s) {
    const float playTime = static_cast<float>(Time::time - _startTime);
    const bool crashing = _settings.crashAfterSeconds >= 0.0f && playTime >= _settings.crashAfterSeconds;
    if (crashing && !_crashing) Log::Info("Autopilot: crashing on purpose from now on");
    _crashing = crashing;
    if (!s.hasRider) {
        StandBy();
        return;
    }
    _plan = _planner.Decide(s, _model.ability(), playTime, _crashing);
    if (_plan.jump) {
        _finger.SwipeUp(SwipeStart(), 0.15f * float(Screen::height()));
        _model.ExpectJump();
        return;
    }
    Steer(_plan.steer);
}

void Autopilot::Steer(float value) {
    if (!_hud.sliderUsable()) {
        StandBy();
        return;
    }
    const auto goal = _hud.PointForValue(value);
    if (!goal) return;
    if (!_finger.down()) {
        const auto handle = _hud.HandlePoint();
        if (!handle) return;
        // Put the finger on the handle, where it takes the value the slider already has, then move
        // it past the drag threshold away from where the steering wants it: the slider passes its
        // value on only when the value changes, and a touch counts as a drag only from the frame
        // after it moved far enough, so the move that follows must still change the value.
        const float wake = std::max(40.0f, 0.1f * _hud.trackPixels());
        const auto low = _hud.PointForValue(-1e9f), high = _hud.PointForValue(1e9f);
        float side = goal->x >= handle->x ? -1.0f : 1.0f;
        const float woken = handle->x + side * wake;
        if (low && high && (woken < std::min(low->x, high->x) || woken > std::max(low->x, high->x))) side = -side;
        _finger.Grab(*handle, vec2(side * wake, 0.0f));
        return;
    }
    if (std::fabs(goal->x - _finger.position().x) >= 0.5f) _finger.MoveTo(*goal);
}

void Autopilot::StandBy() {
    if (_finger.down()) _finger.Lift();
}

}  // namespace autopilot
