#pragma once
// The bot's one finger on the screen. Gestures become the pointer events a touch screen delivers,
// at most one per frame, fed to engine::Input before the frame takes its input — the same path a
// player's finger or a replay takes, so nothing the bot does bypasses the game's own input code.
#include <deque>

#include "engine/core/Math.h"

namespace autopilot {

class Finger {
public:
    // A scripted gesture (tap, swipe, grab) is still under way; free moves wait for it.
    bool busy() const { return !_script.empty(); }
    bool down() const { return _down; }
    engine::vec2 position() const { return _position; }

    void Tap(engine::vec2 at);
    // Lifts the finger if it is down, then flicks upwards over three frames from `from`.
    void SwipeUp(engine::vec2 from, float length);
    // Lifts the finger if it is down, then flicks from `from` by `delta` over three frames.
    void Swipe(engine::vec2 from, engine::vec2 delta);
    // Puts the finger down at `at`, then moves it by `wake` in the next frame: a fresh touch only
    // counts as a drag once it has travelled a little.
    void Grab(engine::vec2 at, engine::vec2 wake);
    // Moves the finger while it is down (ignored while a gesture runs or the finger is up).
    void MoveTo(engine::vec2 to);
    void Lift();
    void BackKey();

    // Feeds this frame's event, if any; called once per frame before the input is taken.
    void Feed();
    // Forgets every queued step and lifts the finger (a new run, a lost scene).
    void Reset();

private:
    enum class Kind { Down, Move, Up, Back };
    struct Step {
        Kind kind;
        engine::vec2 at;
    };
    std::deque<Step> _script;
    bool _down = false;      // as the queued steps will leave it
    bool _feltDown = false;  // as the fed events left it
    engine::vec2 _position{0.0f};
    bool _moved = false;
    engine::vec2 _pendingMove{0.0f};
};

}  // namespace autopilot
