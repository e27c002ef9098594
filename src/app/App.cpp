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
    if (auto window = CreateBackend("sdl")) return window;
    Log::Warning("This build has no window; running headless.");
    return std::make_unique<HeadlessBackend>();
}

bool IsIndex(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int RunApp(const Options& o) {
    using namespace engine;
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
        auto backend = ChooseBackend(o);
        if (!backend->Init(config)) {
            Log::Warning(std::string("The ") + backend->name() + " platform could not start; running headless.");
            backend = std::make_unique<HeadlessBackend>();
            backend->Init(config);
        }
        if (o.hasSafeArea) Screen::SetSafeArea({o.safeArea[0], o.safeArea[1], o.safeArea[2], o.safeArea[3]});
        EngineSetup setup;
        setup.contentRoot = ContentRoot(o);
        setup.dataDir = dataDir;
        setup.headless = o.headless;
        setup.backend = backend.get();
        setup.captureAudioPath = o.captureAudio;
        StartEngine(setup);

        InputRecording replay, recorder;
        MainLoopOptions loop;
        loop.frames = o.frames;
        if (!o.replay.empty()) {
            replay = InputRecording::Load(o.replay);
            loop.replay = &replay;
        }
        if (!o.record.empty()) {
            recorder.width = o.width;
            recorder.height = o.height;
            loop.recorder = &recorder;
        }
        if (!o.trace.empty() && !Trace::Open(o.trace)) {
            std::fprintf(stderr, "powderdash: cannot write the trace file %s\n", o.trace.c_str());
            return 1;
        }
        // A screenshot that was asked for and not written fails the run: scripts and tests that
        // look at the pictures must not take a missing one for a good one.
        auto screenshotsWritten = std::make_shared<size_t>(0);
        for (const auto& shot : o.screenshots) {
            PlatformBackend* b = backend.get();
            loop.afterFrame.push_back([b, shot, screenshotsWritten](long frame) {
                if (frame == shot.frame && b->SaveScreenshot(shot.path)) ++*screenshotsWritten;
            });
        }

        // The bot feeds the pointer before each frame takes its input, as a finger would.
#if PD_APP_HAS_AUTOPILOT
        std::unique_ptr<autopilot::Autopilot> bot;
        if (o.autopilot) {
            if (!o.replay.empty()) Log::Warning("--autopilot with --replay: the bot and the recording both move the pointer.");
            autopilot::AutopilotSettings botSettings;
            botSettings.crashAfterSeconds = o.autopilotCrashAfter;
            botSettings.badTricks = o.autopilotBadTricks;
            bot = std::make_unique<autopilot::Autopilot>(botSettings);
            bot->Attach(loop);
        }
#else
        if (o.autopilot) Log::Warning("This build has no autopilot; --autopilot does nothing.");
#endif

        if (o.scene.empty()) SceneManager::Get().LoadSceneNow(0);
        else if (IsIndex(o.scene)) SceneManager::Get().LoadSceneNow(std::stoi(o.scene));
        else SceneManager::Get().LoadSceneNow(o.scene);

        RunMainLoop(*backend, loop);

        if (loop.recorder) recorder.Save(o.record);
        Trace::Close();
        StopEngine();
        backend->Shutdown();
        Log::CloseFile();
        if (*screenshotsWritten < o.screenshots.size()) {
            std::fprintf(stderr, "powderdash: %zu of %zu screenshots were not written (see the log)\n",
                         o.screenshots.size() - *screenshotsWritten, o.screenshots.size());
            return 1;
        }
        return 0;
    } catch (const ContentError& e) {
        std::fprintf(stderr, "powderdash: %s\n", e.what());
        Trace::Close();
        StopEngine();
        return 1;
    }
}

}  // namespace app
