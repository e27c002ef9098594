#include "app/App.h"

#include "app/Bot.h"
#include "app/EngineSession.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentError.h"
#include "engine/core/LaunchTimeline.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Services.h"
#include "engine/core/Tasks.h"
#include "engine/core/Time.h"
#include "engine/core/TraceFile.h"
#include "engine/core/World.h"
#include "engine/platform/Backend.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputRecording.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Screen.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/prefs/SettingsStore.h"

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

// An output file that cannot be written is found before the run, not after it.
bool CanWrite(const std::string& path, const char* what) {
    if (path.empty() || engine::fs::CanCreate(path)) return true;
    std::fprintf(stderr, "powderdash: cannot write the %s file %s\n", what, path.c_str());
    return false;
}

// A safe area from the command line may lie partly or wholly off the screen; the HUD keeps to it,
// so it is cut to the screen (or the whole screen when nothing of it is left).
engine::Rect ClampedSafeArea(const float (&area)[4]) {
    using engine::Screen;
    const float w = float(Screen::width()), h = float(Screen::height());
    const float x0 = std::clamp(area[0], 0.0f, w), y0 = std::clamp(area[1], 0.0f, h);
    const float x1 = std::clamp(area[0] + area[2], 0.0f, w), y1 = std::clamp(area[1] + area[3], 0.0f, h);
    engine::Rect r{x0, y0, x1 - x0, y1 - y0};
    if (r.width <= 0 || r.height <= 0) r = {0, 0, w, h};
    const engine::Rect asked{area[0], area[1], area[2], area[3]};
    if (!(r == asked))
        engine::Log::Warning("The safe area " + std::to_string(int(area[0])) + "," + std::to_string(int(area[1])) + "," +
                             std::to_string(int(area[2])) + "," + std::to_string(int(area[3])) + " lies outside the " +
                             std::to_string(int(w)) + " x " + std::to_string(int(h)) + " screen; using " + std::to_string(int(r.x)) +
                             "," + std::to_string(int(r.y)) + "," + std::to_string(int(r.width)) + "," + std::to_string(int(r.height)) + ".");
    return r;
}

}  // namespace

// Everything one run holds between frames. It lives on the heap because a browser's run outlives
// RunApp: the page calls the frame step long after RunApp has returned.
struct AppRun {
    std::unique_ptr<engine::PlatformBackend> backend;
    engine::InputRecording replay, recorder;
    engine::MainLoopOptions options;
    std::unique_ptr<engine::MainLoop> loop;
    std::unique_ptr<Bot> bot;
    std::string recordPath;
    // A screenshot that was asked for and not written fails the run: scripts and tests that look at
    // the pictures must not take a missing one for a good one.
    size_t screenshotsAsked = 0, screenshotsWritten = 0;
    int status = 0;
    bool ended = false;
    // Where there are no threads the launch goes on in steps before the first frame runs: the
    // engine's start, the services' content, then the first scene, a bounded piece per step.
    bool starting = false;
    std::optional<EngineSetup> engineToStart;
    std::function<std::shared_ptr<engine::AsyncOperation>()> firstScene;
    std::shared_ptr<engine::AsyncOperation> firstLoad;

    void Fail(const std::string& message) {
        std::fprintf(stderr, "powderdash: %s\n", message.c_str());
        engine::TraceFile::Close();
        StopEngine();
        status = 1;
        ended = true;
    }
    // One piece of the start-up load; true once the first scene is active.
    bool StepStartup() {
        if (engineToStart) {
            StartEngine(*engineToStart);
            engineToStart.reset();
            backend->ShowLoading(0.0f);
            return false;
        }
        const float services = engine::StepServiceLoading();
        if (services < 1.0f) {
            backend->ShowLoading(0.5f * services);
            return false;
        }
        if (!firstLoad) firstLoad = firstScene();
        else engine::SceneManager::Get().BeginFrame();
        backend->ShowLoading(0.5f + 0.5f * std::min(firstLoad->progress / 0.9f, 1.0f));
        if (!firstLoad->isDone) return false;
        firstLoad.reset();
        backend->ShowLoading(1.0f);
        return true;
    }
    // A content error thrown by a frame ends the run with its message, as one at start-up does.
    bool Step() {
        if (ended) return false;
        try {
            if (starting) {
                starting = !StepStartup();
                return true;
            }
            return loop->StepFrame();
        } catch (const engine::ContentError& e) {
            Fail(e.what());
            return false;
        } catch (const std::exception& e) {
            if (!engine::IsUnreadableContent(e)) throw;
            Fail(std::string("unreadable content: ") + e.what());
            return false;
        }
    }
    void End() {
        if (ended) return;
        ended = true;
        loop->Finish();
        if (options.recorder && !recorder.Save(recordPath)) {
            std::fprintf(stderr, "powderdash: cannot write the recording file %s\n", recordPath.c_str());
            status = 1;
        }
        engine::TraceFile::Close();
        StopEngine();
        backend->Shutdown();
        engine::Log::CloseFile();
        if (screenshotsWritten < screenshotsAsked) {
            std::fprintf(stderr, "powderdash: %zu of %zu screenshots were not written (see the log)\n",
                         screenshotsAsked - screenshotsWritten, screenshotsAsked);
            status = 1;
        }
    }
};

int RunApp(const Options& o) {
    using namespace engine;
    LaunchTimeline::Begin();
    auto run = std::make_shared<AppRun>();
    try {
        const std::string dataDir = o.dataDir.empty() ? fs::DefaultDataFolder() : o.dataDir;
        if (!fs::CreateDirectories(dataDir)) {
            std::fprintf(stderr, "powderdash: cannot create the data folder %s\n", dataDir.c_str());
            return 1;
        }
        if (!CanWrite(o.record, "recording") || !CanWrite(o.captureAudio, "audio capture")) return 1;
        Log::OpenFile(dataDir + "/powderdash.log");
        if (o.headless) Log::SetQuiet(true);
        Random::InitState(o.seed.value_or(1));
        // A phone's battery and a shared core do not want more than 60 frames a second, also in a
        // scene started directly (the start-up scene sets the same); --uncapped overrides both.
        Application::targetFrameRate = 60;
        Application::uncapped = o.uncapped;

        // The window's start is mostly the GL library loading: the content is read beside it.
        if (!o.headless && kHasThreads) PrefetchServices(ContentRoot(o));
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
        if (o.hasSafeArea) Screen::SetSafeArea(ClampedSafeArea(o.safeArea));
        EngineSetup setup;
        setup.contentRoot = ContentRoot(o);
        setup.dataDir = dataDir;
        setup.headless = o.headless;
        setup.backend = backend;
        setup.captureAudioPath = o.captureAudio;
        // A page gets its first frame before the engine starts, so no step of the launch is long.
        if (kHasThreads) StartEngine(setup);
        else run->engineToStart = setup;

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
        if (!o.trace.empty() && !TraceFile::Open(o.trace)) {
            std::fprintf(stderr, "powderdash: cannot write the trace file %s\n", o.trace.c_str());
            return 1;
        }
        run->screenshotsAsked = o.screenshots.size();
        for (const auto& shot : o.screenshots) {
            loop.afterFrame.push_back([run = run.get(), shot](long frame) {
                if (frame == shot.frame && run->backend->SaveScreenshot(shot.path)) ++run->screenshotsWritten;
            });
        }

        // The bot feeds the pointer before each frame takes its input, as a finger would.
        if (o.autopilot) {
            if (BotFactory makeBot = RegisteredBotFactory()) {
                if (!o.replay.empty()) Log::Warning("--autopilot with --replay: the bot and the recording both move the pointer.");
                BotSettings botSettings;
                botSettings.crashAfterSeconds = o.autopilotCrashAfter;
                botSettings.badTricks = o.autopilotBadTricks;
                run->bot = makeBot(botSettings);
                run->bot->Attach(loop);
            } else {
                Log::Warning("This build has no autopilot; --autopilot does nothing.");
            }
        }

        if (kHasThreads) {
            if (o.scene.empty()) SceneManager::Get().LoadSceneNow(0);
            else if (o.sceneIndex) SceneManager::Get().LoadSceneNow(*o.sceneIndex);
            else SceneManager::Get().LoadSceneNow(o.scene);
            LaunchTimeline::Mark("first-scene");
            backend->ShowLoading(1.0f);
        } else {
            // A page must not hang on the load: it goes on in the frames, one piece at a time.
            run->starting = true;
            run->firstScene = [scene = o.scene, index = o.sceneIndex] {
                if (scene.empty()) return SceneManager::Get().LoadSceneInSteps(0);
                if (index) return SceneManager::Get().LoadSceneInSteps(*index);
                return SceneManager::Get().LoadSceneInSteps(scene);
            };
        }
    } catch (const ContentError& e) {
        run->Fail(e.what());
        return run->status;
    } catch (const std::exception& e) {
        // A reader let a value of an unexpected kind through its checks: still one message, no abort.
        if (!IsUnreadableContent(e)) throw;
        run->Fail(std::string("unreadable content: ") + e.what());
        return run->status;
    }

    run->loop = std::make_unique<engine::MainLoop>(*run->backend, run->options);
    run->backend->Run([run] { return run->Step(); }, [run] { run->End(); });
    return run->status;
}

}  // namespace app
