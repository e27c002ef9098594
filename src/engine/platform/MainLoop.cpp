#include "engine/platform/MainLoop.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Backend.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputRecording.h"
#include "engine/prefs/SettingsStore.h"

namespace engine {

namespace {
void Record(InputRecording& rec, long frame, const Input::State& s, vec2& lastPosition) {
    if (s.pressed) rec.Add({frame, InputEvent::Kind::Down, s.position});
    else if (s.held && s.position != lastPosition) rec.Add({frame, InputEvent::Kind::Move, s.position});
    if (s.released) rec.Add({frame, InputEvent::Kind::Up, s.position});
    if (s.backPressed) rec.Add({frame, InputEvent::Kind::Back, s.position});
    lastPosition = s.position;
}
}  // namespace

long RunMainLoop(PlatformBackend& backend, MainLoopOptions& options) {
    World& world = World::Get();
    long ran = 0;
    vec2 lastPosition{0.0f};
    FramePacer pacer;
    while (options.frames < 0 || ran < options.frames) {
        backend.PollEvents();
        if (backend.quitRequested() || Application::quitRequested()) break;
        const long frame = world.frame() + 1;
        if (options.replay) options.replay->Feed(frame);
        for (auto& hook : options.beforeFrame) hook(frame);
        Input::BeginFrame();
        if (options.recorder) Record(*options.recorder, frame, Input::state(), lastPosition);
        world.Frame(backend.FrameSeconds());
        // The line is built only for a trace being written; otherwise the frame's log lines just go.
        if (Trace::isOpen()) Trace::WriteFrame();
        else Log::ClearFrameLines();
        for (auto& hook : options.afterFrame) hook(frame);
        backend.Present();
        if (backend.needsFramePacing()) pacer.Wait(Application::targetFrameRate);
        ++ran;
    }
    SettingsStore::Save();
    return ran;
}

}  // namespace engine
