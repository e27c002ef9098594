/*
 * Drives the run one frame at a time: StepFrame gathers platform, replayed and hooked input,
 * advances the World, then runs the after-frame hooks and presents. RunMainLoop hands StepFrame
 * and Finish to the backend as callbacks, so the backend sets the pace. A step that returns false
 * leaves the frame count untouched.
 */
#include "engine/platform/MainLoop.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/TraceFile.h"
#include "engine/core/World.h"
#include "engine/platform/Backend.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputRecording.h"
#include "engine/prefs/SettingsStore.h"

namespace engine {

namespace {
// A tap that starts and ends within one frame gives Down then Up at the same position. Move needs
// a held pointer and a position that differs from the previous frame's.
void Record(InputRecording& rec, long frame, const Input::State& s, vec2& lastPosition) {
    if (s.pressed) rec.Add({frame, InputEvent::Kind::Down, s.position});
    else if (s.held && s.position != lastPosition) rec.Add({frame, InputEvent::Kind::Move, s.position});
    if (s.released) rec.Add({frame, InputEvent::Kind::Up, s.position});
    if (s.backPressed) rec.Add({frame, InputEvent::Kind::Back, s.position});
    lastPosition = s.position;
}
}  // namespace

MainLoop::MainLoop(PlatformBackend& backend, MainLoopOptions& options) : _backend(backend), _options(options) {}

bool MainLoop::StepFrame() {
    // A limit of 0 runs nothing; a negative one sets no limit.
    if (_finished || (_options.frames >= 0 && _ran >= _options.frames)) return false;
    _backend.PollEvents();
    if (_backend.quitRequested() || Application::quitRequested()) return false;
    World& world = World::Get();
    const long frame = world.frame() + 1;
    if (_options.replay) _options.replay->Feed(frame);
    for (auto& hook : _options.beforeFrame) hook(frame);
    Input::BeginFrame();
    if (_options.recorder) Record(*_options.recorder, frame, Input::state(), _lastPosition);
    world.Frame(_backend.FrameSeconds());
    // The line is built only for a trace being written; otherwise the frame's log lines just go.
    if (TraceFile::isOpen()) Trace::WriteFrame();
    else Log::ClearFrameLines();
    // Hooks run before Present because a screenshot may read the back buffer, which a swap gives
    // up.
    for (auto& hook : _options.afterFrame) hook(frame);
    _backend.Present();
    ++_ran;
    return true;
}

void MainLoop::Finish() {
    if (_finished) return;
    _finished = true;
    SettingsStore::Save();
}

long RunMainLoop(PlatformBackend& backend, MainLoopOptions& options) {
    MainLoop loop(backend, options);
    backend.Run([&loop] { return loop.StepFrame(); }, [&loop] { loop.Finish(); });
    return loop.framesRun();
}

}  // namespace engine
