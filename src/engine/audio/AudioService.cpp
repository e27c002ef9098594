/*
 * Owns the one running audio engine and carries it through an optional read-ahead on a worker,
 * installation, a per-frame update and shutdown. With threads, Install takes the read-ahead result
 * or reads the content itself; without them it only parks a loader, and StepLoading finishes the
 * job over later calls. The asset loaders registered here turn content paths into clips or into
 * mixer names, and those names are looked up again at each use.
 */
#include "engine/audio/AudioService.h"

#include <algorithm>
#include <future>
#include <memory>
#include <string>

#include "engine/audio/AudioContentError.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Services.h"
#include "engine/core/System.h"
#include "engine/core/Tasks.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

class AudioFrame : public System {
public:
    void AfterUpdate() override {
        if (AudioSystem* a = AudioService::system()) a->Update(Time::deltaTime, Time::unscaledDeltaTime);
    }
};

std::unique_ptr<AudioSystem>& Running() {
    static std::unique_ptr<AudioSystem> running;
    return running;
}
// Where there are no threads, the content is read one file per frame before the first scene.
struct Loading {
    // Null when no load is under way, which StepLoading reports as finished.
    std::unique_ptr<AudioLibraryLoader> loader;
    AudioSystem::Options options;
};
Loading& Pending() {
    static Loading pending;
    return pending;
}
// A library read ahead, while the platform starts.
struct ReadAhead {
    std::string contentDir;
    std::future<std::unique_ptr<AudioLibraryLoader>> loader;
};
ReadAhead& Prefetched() {
    static ReadAhead ahead;
    return ahead;
}
AudioFrame frame;

void LogLine(int level, const std::string& text) {
    if (level >= 2) Log::Error(text);
    else if (level == 1) Log::Warning(text);
    else Log::Info(text);
}

// "assets/mixer/Main#Music" → "Music".
std::string AfterHash(const std::string& path) {
    // The last '#' counts, and a path ending in '#' is rejected like one without any.
    const auto hash = path.rfind('#');
    if (hash == std::string::npos || hash + 1 >= path.size())
        throw ContentError("content/" + path + ": expected \"assets/mixer/NAME#Part\" naming a mixer group or snapshot");
    return path.substr(hash + 1);
}

void RegisterLoaders() {
    Assets::RegisterLoader<AudioClip>([](const std::string& path) {
        AudioSystem* a = AudioService::system();
        auto clip = a ? a->library().ShareClip(path) : nullptr;
        if (!clip) throw ContentError("content/" + path + ": no such sound or music");
        return clip;
    });
    Assets::RegisterLoader<AudioMixerGroupAsset>([](const std::string& path) {
        auto g = std::make_shared<AudioMixerGroupAsset>();
        g->groupName = AfterHash(path);
        // With no mixer running the name cannot be checked, so it is accepted here, and Resolve
        // returns null until a mixer has that group.
        if (AudioService::mixer() && !AudioService::mixer()->FindGroup(g->groupName))
            throw ContentError("content/" + path + ": the mixer has no group \"" + g->groupName + "\"");
        return g;
    });
    Assets::RegisterLoader<AudioMixerSnapshotAsset>([](const std::string& path) {
        auto s = std::make_shared<AudioMixerSnapshotAsset>();
        s->snapshotName = AfterHash(path);
        if (AudioService::mixer() && !AudioService::mixer()->FindSnapshot(s->snapshotName))
            throw ContentError("content/" + path + ": the mixer has no snapshot \"" + s->snapshotName + "\"");
        return s;
    });
}

}  // namespace

AudioSystem* AudioService::system() { return Running().get(); }
AudioMixer* AudioService::mixer() { return Running() ? &Running()->mixer() : nullptr; }

void AudioService::Prefetch(const std::string& contentDir) {
    if (!kHasThreads) return;
    // Assigning over a future from std::async blocks until its worker ends, so the old read is
    // over before the new one starts.
    Prefetched().loader = {};  // waits for one still reading
    Prefetched().contentDir = contentDir;
    // One file after another on a single worker below the main thread's priority: the window's
    // start (and the display server it waits on) keep the cores they need; the reading takes the rest.
    Prefetched().loader = std::async(std::launch::async, [contentDir] {
        LowerThisThreadsPriority();
        auto loader = std::make_unique<AudioLibraryLoader>(contentDir, LogLine);
        // Step returns true once the last piece is read. An exception thrown here is stored in the
        // future and comes out of get() in Install.
        while (!loader->Step()) {
        }
        return loader;
    });
}

void AudioService::Install(const std::string& contentDir, bool headless, const std::string& capturePath) {
    // Taking the read-ahead out leaves the static empty, so its result is used at most once.
    ReadAhead ahead = std::move(Prefetched());
    Prefetched() = {};
    // Must come before the Pending assignment below, since Shutdown also clears a pending loader.
    Shutdown();
    RegisterLoaders();
    const AudioSystem::Options options{contentDir, {headless, capturePath}, LogLine};
    if (!kHasThreads) {
        Pending() = {std::make_unique<AudioLibraryLoader>(contentDir, LogLine), options};
        return;
    }
    try {
        // A read-ahead for another folder is ignored, though its future still waits for the worker
        // when ahead goes out of scope.
        if (ahead.loader.valid() && ahead.contentDir == contentDir) {
            const std::unique_ptr<AudioLibraryLoader> loaded = ahead.loader.get();
            Running() = std::make_unique<AudioSystem>(options, *loaded);
        } else {
            Running() = std::make_unique<AudioSystem>(options);
        }
    } catch (const AudioContentError& e) {
        throw ContentError(e.what());
    }
    // Reached only once the engine exists; a failed install leaves no system registered.
    World::Get().AddSystem(&frame);
}

float AudioService::StepLoading() {
    Loading& pending = Pending();
    if (!pending.loader) return 1.0f;
    try {
        // The mixer's file is the loader's last piece; the engine and its device get a step of their own.
        if (!pending.loader->done()) {
            pending.loader->Step();
            // Capped below 1 because 1 tells the caller that loading is over: the call that reads
            // the last piece returns at most 0.99, and the next one builds the engine.
            return std::min(pending.loader->progress(), 0.99f);
        }
        Running() = std::make_unique<AudioSystem>(pending.options, *pending.loader);
    } catch (const AudioContentError& e) {
        // Drops the loader so that a later call does not step it or build from failed content.
        pending.loader.reset();
        throw ContentError(e.what());
    }
    pending.loader.reset();
    World::Get().AddSystem(&frame);
    return 1.0f;
}

void AudioService::Shutdown() {
    // The frame system goes first, so no update is left to reach the engine being destroyed.
    World::Get().RemoveSystem(&frame);
    Pending().loader.reset();
    Running().reset();
}

AudioMixerGroup* AudioMixerGroupAsset::Resolve() const {
    AudioMixer* m = AudioService::mixer();
    return m ? m->FindGroup(groupName) : nullptr;
}

void AudioMixerSnapshotAsset::TransitionTo(float seconds) const {
    AudioMixer* m = AudioService::mixer();
    AudioMixerSnapshot* s = m ? m->FindSnapshot(snapshotName) : nullptr;
    // Covers both no running mixer and a name the mixer does not know.
    if (!s) {
        Log::Warning("Mixer snapshot " + snapshotName + " is not available; the mix stays as it is.");
        return;
    }
    s->TransitionTo(seconds);
}

REGISTER_SERVICE(audio, "audio", 30,
                 [](const ServiceContext& c) { AudioService::Install(Assets::contentRoot(), c.headless, c.captureAudioPath); },
                 [] { AudioService::Shutdown(); }, [] { return AudioService::StepLoading(); },
                 [](const std::string& contentRoot) { AudioService::Prefetch(contentRoot); });

}  // namespace engine
