#include "engine/audio/AudioLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <future>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/audio/AudioContentError.h"
#include "engine/core/Tasks.h"

namespace engine {
namespace stdfs = std::filesystem;

namespace {
// A theme renders in about a third of a second of one core; in the idle time of a game at its frame
// cap, in under a second. Past this, the cores are kept busy and the render is made at once instead.
constexpr std::chrono::milliseconds kIdleRenderLimit{3000};
}  // namespace

AudioLibrary::AudioLibrary(AudioLogSink log) : _log(std::move(log)) {}

AudioLibrary::~AudioLibrary() {
    if (_stopRendering) _stopRendering->store(true);
}

void AudioLibrary::Add(Loaded loaded, std::vector<Loaded>& into, std::map<std::string, std::size_t, std::less<>>& names) const {
    auto it = names.find(loaded.clip->name());
    if (it != names.end())
        throw AudioContentError(loaded.file + ": field 'name': '" + loaded.clip->name() + "' is already used by " + into[it->second].file);
    names.emplace(loaded.clip->name(), into.size());
    into.push_back(std::move(loaded));
}

void AudioLibrary::StartRendering(std::vector<Loaded> music) {
    if (music.empty()) return;
    if (!kHasThreads) {
        for (Loaded& m : music) _stepped.push_back({std::move(m), nullptr});
        return;
    }
    // In the cores' idle time, else below the main thread's priority: on a two-core phone the game
    // keeps its cores for its frames while the music renders (a level's first second is when its
    // theme renders). One render at a time (each holds tens of megabytes of temporaries): a render
    // asked for later waits for the one before.
    std::shared_future<void> before = _rendering.empty() ? std::shared_future<void>() : _rendering.back();
    _rendering.push_back(RunBeside([music = std::move(music), log = _log, stop = _stopRendering, before] {
        if (before.valid()) before.wait();
        LowerThisThreadsPriority();
        for (const Loaded& m : music) {
            try {
                m.clip->Fill(MusicSequencer::RenderInIdleTime(*m.music, *stop, kIdleRenderLimit));
            } catch (const MusicSequencer::Stopped&) {
                return;  // the library is going away: nobody plays these clips any more
            } catch (const std::exception& e) {
                // A clip that never got its samples would leave readers waiting: it stays silent.
                AudioLogWrite(log, AudioLogLevel::Error, m.file + ": the music could not be rendered (" + e.what() + "); it stays silent");
                if (!m.clip->ready()) m.clip->Fill(AudioClip(m.clip->name(), m.clip->channels(), std::vector<float>(m.clip->frames() * 2, 0.0f)));
            }
        }
#if defined(__GLIBC__)
        // The render's temporaries are many megabytes freed into this worker's arena.
        ::malloc_trim(0);
#endif
    }));
}

bool AudioLibrary::StepRendering(std::size_t budget) {
    while (!_stepped.empty()) {
        // Music a voice is already playing in silence goes first: the scene is waiting for it. A
        // render begun is finished before another starts, so none is left half done for long.
        if (!_stepped.front().render) {
            auto wanted = std::find_if(_stepped.begin(), _stepped.end(), [](const SteppedRender& r) { return r.music.clip->wanted(); });
            if (wanted != _stepped.end() && wanted != _stepped.begin()) std::rotate(_stepped.begin(), wanted, wanted + 1);
        }
        SteppedRender& s = _stepped.front();
        try {
            if (!s.render) s.render = std::make_unique<MusicRender>(*s.music.music);
            if (!s.render->Step(budget)) return false;
            s.music.clip->Fill(s.render->Take());
        } catch (const std::exception& e) {
            AudioLogWrite(_log, AudioLogLevel::Error, s.music.file + ": the music could not be rendered (" + e.what() + "); it stays silent");
            const AudioClip& c = *s.music.clip;
            if (!c.ready()) s.music.clip->Fill(AudioClip(c.name(), c.channels(), std::vector<float>(c.frames() * 2, 0.0f)));
        }
        _stepped.erase(_stepped.begin());
        // One piece per call: the next music starts in the next one.
        return _stepped.empty();
    }
    return true;
}

void AudioLibrary::RenderWanted() {
    std::vector<Loaded> wanted;
    for (auto it = _unwanted.begin(); it != _unwanted.end();) {
        if (it->clip->wanted()) {
            wanted.push_back(std::move(*it));
            it = _unwanted.erase(it);
        } else {
            ++it;
        }
    }
    StartRendering(std::move(wanted));
}

void AudioLibrary::FinishRendering() {
    StartRendering(std::move(_unwanted));
    _unwanted.clear();
    for (auto& r : _rendering)
        if (r.valid()) r.get();
    _rendering.clear();
    while (!StepRendering(~std::size_t{0} / 4)) {
    }
}

void AudioLibrary::Load(const stdfs::path& contentDir) {
    AudioLibraryLoader loader(contentDir, _log);
    loader.Run();
    Adopt(loader);
}

void AudioLibrary::Adopt(AudioLibraryLoader& loader) {
    if (!loader.done()) throw std::logic_error("AudioLibrary::Adopt: the loader has not finished");
    _clips = std::move(loader._clips);
    _byName = std::move(loader._names);
    loader._clips.clear();
    loader._names.clear();
    _byPath.clear();
    for (std::size_t i = 0; i < _clips.size(); ++i) _byPath.emplace(_clips[i].assetPath, i);
    _mixer = std::move(loader._mixer);
    _unwanted.clear();
    for (const Loaded& loaded : _clips)
        if (loaded.music) _unwanted.push_back(loaded);
}

void AudioLibrary::LoadClipFile(const stdfs::path& file, const std::string& assetPath) {
    Loaded loaded = AudioLibraryLoader::ReadDefinition(file, AudioLibraryLoader::AssetKey(assetPath));
    const std::string path = loaded.assetPath;
    Add(std::move(loaded), _clips, _byName);
    if (_clips.back().music) _unwanted.push_back(_clips.back());
    _byPath[path] = _clips.size() - 1;
}

const AudioClip* AudioLibrary::FindClipByName(std::string_view name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : _clips[it->second].clip.get();
}

const AudioClip* AudioLibrary::FindClipByPath(std::string_view assetPath) const {
    auto it = _byPath.find(AudioLibraryLoader::AssetKey(assetPath));
    return it == _byPath.end() ? nullptr : _clips[it->second].clip.get();
}

const AudioClip* AudioLibrary::FindClip(std::string_view key) const {
    if (const AudioClip* c = FindClipByName(key)) return c;
    return FindClipByPath(key);
}

std::shared_ptr<AudioClip> AudioLibrary::ShareClip(std::string_view key) const {
    auto it = _byName.find(key);
    if (it == _byName.end()) {
        it = _byPath.find(AudioLibraryLoader::AssetKey(key));
        if (it == _byPath.end()) return nullptr;
    }
    return _clips[it->second].clip;
}

std::vector<std::string> AudioLibrary::clipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, index] : _byName) names.push_back(name);
    return names;
}

}  // namespace engine
