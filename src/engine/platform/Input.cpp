/*
 * Gathers raw pointer and key events in a pending state, which BeginFrame publishes as the frame's
 * state.
 */
#include "engine/platform/Input.h"

namespace engine {

InputState Input::_state;
InputState Input::_pending;
bool Input::_rawHeld = false;

void Input::PointerDown(vec2 position) {
    _pending.pressed = true;
    _pending.position = position;
    _rawHeld = true;
}

void Input::PointerMove(vec2 position) { _pending.position = position; }

void Input::PointerUp(vec2 position) {
    _pending.released = true;
    _pending.position = position;
    _rawHeld = false;
}

void Input::BackKey() { _pending.backPressed = true; }

void Input::BeginFrame() {
    _state.pressed = _pending.pressed;
    _state.released = _pending.released;
    _state.backPressed = _pending.backPressed;
    _state.position = _pending.position;
    // A tap within one frame is still seen as held for that frame.
    _state.held = _rawHeld || _pending.pressed;
    // Only the edges are cleared; the position stays for frames without events. A press and
    // release between two calls gives pressed, held and released together, then none of them next
    // frame.
    _pending.pressed = _pending.released = _pending.backPressed = false;
}

void Input::Reset() {
    _state = {};
    _pending = {};
    _rawHeld = false;
}

}  // namespace engine
