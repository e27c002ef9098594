#include "app/App.h"

#include "app/EngineSession.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Backend.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputRecording.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Screen.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/prefs/SettingsStore.h"
#if PD_APP_HAS_AUTOPILOT
#include "autopilot/Autopilot.h"
#endif

namespace app {

namespace {

std::string ContentRoot(const Options& o) {
    if (!o.contentDir.empty()) return o.contentDir;
    const std::string beside = engine::fs::ExecutableFolder() + "/content";
    if (engine::fs::Exists(beside + "/scenes.json")) return beside;
    return PD_SOURCE_CONTENT_DIR;
}

std::unique_ptr<engine::PlatformBackend> ChooseBackend(const Options& o) {
    using namespace engine;
    if (o.headless) {
        // Screenshots of a headless run need drawing without a display.
        if (!o.screenshots.empty())
            if (auto offscreen = CreateBackend("offscreen")) return offscreen;
        return std::make_unique<HeadlessBackend>();
    }
    // The desktop's window, or the page's canvas in a browser build.
    for (const char* windowed : {"sdl", "web"})
        if (auto window = CreateBackend(windowed)) return window;
    Log::Warning("This build has no window; running headless.");
    return std::make_unique<HeadlessBackend>();
}

bool IsIndex(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Everything one run holds between frames. It lives on the heap because a browser's run outlives
// RunApp: the page calls the frame step long after RunApp has returned.
struct AppRun {
    std::unique_ptr<engine::PlatformBackend> backend;
    engine::InputRecording replay, recorder;
    engine::MainLoopOptions options;
    std::unique_ptr<engine::MainLoop> loop;
#if PD_APP_HAS_AUTOPILOT
    std::unique_ptr<autopilot::Autopilot> bot;
#endif
    std::string recordPath;
    int status = 0;
    bool ended = false;

    void Fail(const engine::ContentError& e) {
        std::fprintf(stderr, "powderdash: %s\n", e.what());
        engine::Trace::Close();
        StopEngine();
        status = 1;
        ended = true;
    }
    // A content error thrown by a frame ends the run with its message, as one at start-up does.
    bool Step() {
        if (ended) return false;
        try {
            return loop->StepFrame();
        } catch (const engine::ContentError& e) {
            Fail(e);
            return false;
        }
    }
    void End() {
        if (ended) return;
        ended = true;
        loop->Finish();
        if (options.recorder) recorder.Save(recordPath);
        engine::Trace::Close();
        StopEngine();
        backend->Shutdown();
        engine::Log::CloseFile();
    }
};

int RunApp(const Options& o) {
    using namespace engine;
    auto run = std::make_shared<AppRun>();
    try {
        const std::string dataDir = o.dataDir.empty() ? fs::DefaultDataFolder() : o.dataDir;
        if (!fs::CreateDirectories(dataDir)) {
            std::fprintf(stderr, "powderdash: cannot create the data folder %s\n", dataDir.c_str());
            return 1;
        }
        Log::OpenFile(dataDir + "/powderdash.log");
        if (o.headless) Log::SetQuiet(true);
        Random::InitState(o.seed.value_or(1));

        PlatformConfig config;
        config.width = o.width;
        config.height = o.height;
        run->backend = ChooseBackend(o);
        if (!run->backend->Init(config)) {
            Log::Warning(std::string("The ") + run->backend->name() + " platform could not start; running headless.");
            run->backend = std::make_unique<HeadlessBackend>();
            run->backend->Init(config);
        }
        PlatformBackend* backend = run->backend.get();
        if (o.hasSafeArea) Screen::SetSafeArea({o.safeArea[0], o.safeArea[1], o.safeArea[2], o.safeArea[3]});
        EngineSetup setup;
        setup.contentRoot = ContentRoot(o);
        setup.dataDir = dataDir;
        setup.headless = o.headless;
        setup.backend = backend;
        setup.captureAudioPath = o.captureAudio;
        StartEngine(setup);

        MainLoopOptions& loop = run->options;
        loop.frames = o.frames;
        if (!o.replay.empty()) {
            run->replay = InputRecording::Load(o.replay);
            loop.replay = &run->replay;
        }
        if (!o.record.empty()) {
            run->recorder.width = o.width;
            run->recorder.height = o.height;
            run->recordPath = o.record;
            loop.recorder = &run->recorder;
        }
        if (!o.trace.empty() && !Trace::Open(o.trace)) {
            std::fprintf(stderr, "powderdash: cannot write the trace file %s\n", o.trace.c_str());
            return 1;
        }
        for (const auto& shot : o.screenshots) {
            loop.afterFrame.push_back([backend, shot](long frame) {
                if (frame == shot.frame) backend->SaveScreenshot(shot.path);
            });
        }

        // The bot feeds the pointer before each frame takes its input, as a finger would.
#if PD_APP_HAS_AUTOPILOT
        if (o.autopilot) {
            if (!o.replay.empty()) Log::Warning("--autopilot with --replay: the bot and the recording both move the pointer.");
            autopilot::AutopilotSettings botSettings;
            botSettings.crashAfterSeconds = o.autopilotCrashAfter;
            run->bot = std::make_unique<autopilot::Autopilot>(botSettings);
            run->bot->Attach(loop);
        }
#else
        if (o.autopilot) Log::Warning("This build has no autopilot; --autopilot does nothing.");
#endif

        if (o.scene.empty()) SceneManager::Get().LoadSceneNow(0);
        else if (IsIndex(o.scene)) SceneManager::Get().LoadSceneNow(std::stoi(o.scene));
        else SceneManager::Get().LoadSceneNow(o.scene);
    } catch (const ContentError& e) {
        run->Fail(e);
        return run->status;
    }

    run->loop = std::make_unique<engine::MainLoop>(*run->backend, run->options);
    run->backend->Run([run] { return run->Step(); }, [run] { run->End(); });
    return run->status;
}

}  // namespace app
