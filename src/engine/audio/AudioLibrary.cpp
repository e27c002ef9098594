#include "engine/audio/AudioLibrary.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <nlohmann/json.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "engine/audio/AudioContentError.h"
#include "engine/audio/AudioContentParser.h"
#include "engine/audio/AudioDecoders.h"
#include "engine/audio/MusicSequencer.h"
#include "engine/audio/SynthRenderer.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Tasks.h"
#include "engine/platform/FileSystem.h"

namespace engine {
namespace stdfs = std::filesystem;
namespace {

std::vector<std::uint8_t> ReadBytes(const stdfs::path& file) {
    const auto bytes = fs::ReadFile(file.string());
    if (!bytes) throw AudioContentError(file.generic_string() + ": cannot be read");
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

nlohmann::json ReadJson(const stdfs::path& file) {
    const auto bytes = ReadBytes(file);
    try {
        return ParseContentJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.generic_string());
    } catch (const ContentError& e) {
        throw AudioContentError(e.what());
    }
}

std::vector<stdfs::path> JsonFilesUnder(const stdfs::path& dir, bool recursive) {
    std::vector<stdfs::path> files;
    std::error_code ec;
    if (!stdfs::is_directory(dir, ec)) return files;
    auto take = [&](const stdfs::directory_entry& e) {
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    };
    if (recursive)
        for (const auto& e : stdfs::recursive_directory_iterator(dir, stdfs::directory_options::follow_directory_symlink)) take(e);
    else
        for (const auto& e : stdfs::directory_iterator(dir)) take(e);
    std::sort(files.begin(), files.end());
    return files;
}

std::string_view NormalisePath(std::string_view p) {
    if (p.starts_with("content/")) p.remove_prefix(8);
    if (p.ends_with(".json")) p.remove_suffix(5);
    return p;
}

}  // namespace

AudioLibrary::AudioLibrary(AudioLogSink log) : _log(std::move(log)) {}

AudioLibrary::~AudioLibrary() {
    if (_stopRendering) _stopRendering->store(true);
}

AudioLibrary::Loaded AudioLibrary::LoadDefinition(const stdfs::path& file, const std::string& assetPath) const {
    const std::string where = file.generic_string();
    const nlohmann::json j = ReadJson(file);
    if (!j.is_object()) throw AudioContentError(where + ": expected an object");
    const std::string type = j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
    Loaded loaded;
    loaded.assetPath = assetPath;
    loaded.file = where;
    if (type == "synth") {
        loaded.clip = std::make_unique<AudioClip>(SynthRenderer::Render(AudioContentParser::ParseSynth(j, where)));
    } else if (type == "music") {
        auto music = std::make_shared<const MusicDefinition>(AudioContentParser::ParseMusic(j, where));
        loaded.clip = std::make_shared<AudioClip>(music->name, 2, MusicSequencer::LoopFrames(*music));
        loaded.music = std::move(music);
    } else if (type == "file") {
        for (const auto& [k, v] : j.items())
            if (k != "name" && k != "type" && k != "file" && k != "description" && k != "gainDb")
                throw AudioContentError(where + ": field '" + k + "': unknown field");
        if (!j.contains("name") || !j["name"].is_string()) throw AudioContentError(where + ": field 'name': missing; expected a text");
        if (!j.contains("file") || !j["file"].is_string())
            throw AudioContentError(where + ": field 'file': missing; expected a .wav or .ogg path relative to this file");
        const stdfs::path audio = file.parent_path() / j["file"].get<std::string>();
        const std::string ext = audio.extension().string();
        const auto bytes = ReadBytes(audio);
        const std::string name = j["name"].get<std::string>();
        AudioClip clip = ext == ".ogg" ? DecodeOggVorbis(bytes, name, audio.generic_string())
                       : ext == ".wav" ? DecodeWav(bytes, name, audio.generic_string())
                                       : throw AudioContentError(where + ": field 'file': expected a .wav or .ogg file");
        if (j.contains("gainDb")) {
            if (!j["gainDb"].is_number()) throw AudioContentError(where + ": field 'gainDb': expected a number");
            const float g = std::pow(10.0f, j["gainDb"].get<float>() / 20.0f);
            std::vector<float> s = clip.samples();
            for (float& v : s) v *= g;
            clip = AudioClip(name, clip.channels(), std::move(s));
        }
        loaded.clip = std::make_unique<AudioClip>(std::move(clip));
    } else {
        throw AudioContentError(where + ": field 'type': expected one of synth, music, file");
    }
    if (loaded.clip->name().empty()) throw AudioContentError(where + ": field 'name': must not be empty");
    return loaded;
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
    // One worker, below the main thread's priority: on a two-core phone the game keeps a core
    // for its frames while the music renders, piece after piece.
    _rendering.push_back(RunBeside([music = std::move(music), log = _log, stop = _stopRendering] {
#if defined(__linux__)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
#endif
        for (const Loaded& m : music) {
            try {
                m.clip->Fill(MusicSequencer::Render(*m.music, stop.get()));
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
    if (!kHasThreads) _rendering.back().get();
}

void AudioLibrary::FinishRendering() {
    for (auto& r : _rendering)
        if (r.valid()) r.get();
    _rendering.clear();
}

void AudioLibrary::Load(const stdfs::path& contentDir) {
    std::vector<stdfs::path> files;
    for (const char* folder : {"assets/music", "assets/sounds"})  // the long renders start first
        for (auto& file : JsonFilesUnder(contentDir / folder, true)) files.push_back(std::move(file));
    // Definitions render independently, so they render in parallel; results are taken in file
    // order, so the error reported for bad content is always the same one.
    std::vector<std::future<Loaded>> pending;
    for (const auto& file : files) {
        const std::string asset(NormalisePath(file.lexically_relative(contentDir).generic_string()));
        pending.push_back(RunBeside([this, file, asset] { return LoadDefinition(file, asset); }));
    }
    std::vector<Loaded> clips;
    std::map<std::string, std::size_t, std::less<>> names;
    std::exception_ptr firstError;
    for (auto& p : pending) {
        try {
            Loaded loaded = p.get();
            if (!firstError) Add(std::move(loaded), clips, names);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
    AudioMixerDefinition mixer = AudioMixerDefinition::Default();
    const auto mixers = JsonFilesUnder(contentDir / "assets/mixer", false);
    if (!mixers.empty()) {
        const std::string where = mixers.front().generic_string();
        mixer = AudioContentParser::ParseMixer(ReadJson(mixers.front()), where);
        try {
            AudioMixer check(mixer, [](int, const std::string&) {});
        } catch (const std::invalid_argument& e) {
            throw AudioContentError(where + ": " + e.what());
        }
    } else {
        AudioLogWrite(_log, AudioLogLevel::Info, "no mixer under " + (contentDir / "assets/mixer").generic_string() + "; using the default mixer");
    }
    // Fixtures and tools run on content without sound; the game itself checks its named clips.
    if (clips.empty()) AudioLogWrite(_log, AudioLogLevel::Info, "no sounds or music under " + contentDir.generic_string());
    _clips = std::move(clips);
    _byName = std::move(names);
    _byPath.clear();
    for (std::size_t i = 0; i < _clips.size(); ++i) _byPath.emplace(_clips[i].assetPath, i);
    _mixer = std::move(mixer);
    std::vector<Loaded> music;
    for (const Loaded& loaded : _clips)
        if (loaded.music) music.push_back(loaded);
    StartRendering(std::move(music));
}

void AudioLibrary::LoadClipFile(const stdfs::path& file, const std::string& assetPath) {
    Loaded loaded = LoadDefinition(file, std::string(NormalisePath(assetPath)));
    const std::string path = loaded.assetPath;
    Add(std::move(loaded), _clips, _byName);
    if (_clips.back().music) StartRendering({_clips.back()});
    _byPath[path] = _clips.size() - 1;
}

const AudioClip* AudioLibrary::FindClipByName(std::string_view name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : _clips[it->second].clip.get();
}

const AudioClip* AudioLibrary::FindClipByPath(std::string_view assetPath) const {
    auto it = _byPath.find(NormalisePath(assetPath));
    return it == _byPath.end() ? nullptr : _clips[it->second].clip.get();
}

const AudioClip* AudioLibrary::FindClip(std::string_view key) const {
    if (const AudioClip* c = FindClipByName(key)) return c;
    return FindClipByPath(key);
}

std::shared_ptr<AudioClip> AudioLibrary::ShareClip(std::string_view key) const {
    auto it = _byName.find(key);
    if (it == _byName.end()) {
        it = _byPath.find(NormalisePath(key));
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
