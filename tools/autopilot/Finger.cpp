#include "autopilot/Finger.h"

#include <cmath>

#include "engine/platform/Input.h"

namespace autopilot {

using engine::vec2;

namespace {
// Touch screens report whole pixels, and so do input recordings: a replay of the bot's run then
// feeds exactly what the bot fed.
vec2 Pixel(vec2 p) { return vec2(std::round(p.x), std::round(p.y)); }
}  // namespace

void Finger::Tap(vec2 at) {
    Lift();
    _script.push_back({Kind::Down, at});
    _script.push_back({Kind::Up, at});
    _down = false;
    _position = at;
}

void Finger::SwipeUp(vec2 from, float length) { Swipe(from, vec2(0.0f, length)); }

void Finger::Swipe(vec2 from, vec2 delta) {
    Lift();
    const vec2 end = from + delta;
    // Well past any dead zone in the first move, and done in a few frames: a flick, not a drag.
    _script.push_back({Kind::Down, from});
    _script.push_back({Kind::Move, from + delta * 0.45f});
    _script.push_back({Kind::Move, end});
    _script.push_back({Kind::Up, end});
    _down = false;
    _position = end;
}

void Finger::Grab(vec2 at, vec2 wake) {
    Lift();
    _script.push_back({Kind::Down, at});
    _script.push_back({Kind::Move, at + wake});
    _down = true;
    _position = at + wake;
}

void Finger::MoveTo(vec2 to) {
    if (!_down || busy()) return;
    _position = to;
    _pendingMove = to;
    _moved = true;
}

void Finger::Lift() {
    _moved = false;
    if (!_down) return;
    _script.push_back({Kind::Up, _position});
    _down = false;
}

void Finger::BackKey() { _script.push_back({Kind::Back, _position}); }

void Finger::Feed() {
    if (!_script.empty()) {
        Step step = _script.front();
        step.at = Pixel(step.at);
        _script.pop_front();
        switch (step.kind) {
            case Kind::Down: engine::Input::PointerDown(step.at); _feltDown = true; break;
            case Kind::Move: engine::Input::PointerMove(step.at); break;
            case Kind::Up: engine::Input::PointerUp(step.at); _feltDown = false; break;
            case Kind::Back: engine::Input::BackKey(); break;
        }
        return;
    }
    if (_moved && _feltDown) engine::Input::PointerMove(Pixel(_pendingMove));
    _moved = false;
}

void Finger::Reset() {
    _script.clear();
    if (_feltDown) engine::Input::PointerUp(_position);
    _down = _feltDown = _moved = false;
}

}  // namespace autopilot
