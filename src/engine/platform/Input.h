#pragma once
// The frame's input as game code reads it: the primary pointer (mouse or first finger) and the back
// key (Escape, Android back). Positions in screen pixels with the origin at the bottom left. The
// state is set once per frame, before any behaviour runs, and holds for the whole frame.
#include "engine/core/Math.h"

namespace engine {

enum class KeyCode { Escape };

struct InputState {
    bool pressed = false;   // went down this frame
    bool held = false;      // is down
    bool released = false;  // went up this frame
    vec2 position{0.0f};
    bool backPressed = false;
};

class Input {
public:
    static bool GetMouseButtonDown(int button) { return button == 0 && _state.pressed; }
    static bool GetMouseButton(int button) { return button == 0 && _state.held; }
    static bool GetMouseButtonUp(int button) { return button == 0 && _state.released; }
    static vec3 mousePosition() { return vec3(_state.position, 0.0f); }
    static bool GetKeyDown(KeyCode key) { return key == KeyCode::Escape && _state.backPressed; }

    using State = InputState;
    static const State& state() { return _state; }

    // Backends and replays feed raw events; BeginFrame turns them into this frame's state.
    static void PointerDown(vec2 position);
    static void PointerMove(vec2 position);
    static void PointerUp(vec2 position);
    static void BackKey();
    static void BeginFrame();
    static void Reset();

private:
    static State _state;
    static State _pending;  // edges seen since the last frame
    static bool _rawHeld;
};

}  // namespace engine
