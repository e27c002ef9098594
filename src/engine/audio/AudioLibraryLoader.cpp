/*
 * Reads the definitions under a content directory into clips, then the mixer's definition. The
 * constructor lists the files, ReadDefinition turns one into a clip, and Take files it under its
 * name. Step does one such piece per call, while Run does the rest at once, on workers where there
 * are threads. Both leave their results in the members that AudioLibrary::Adopt moves out, and an
 * error empties the clips and names before it reaches the caller.
 */
#include "engine/audio/AudioLibraryLoader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioContentError.h"
#include "engine/audio/AudioContentParser.h"
#include "engine/audio/AudioDecoders.h"
#include "engine/audio/AudioMixer.h"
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

// Rethrows parse errors as AudioContentError, so callers have a single error type to catch for bad
// content.
nlohmann::json ReadJson(const stdfs::path& file) {
    const auto bytes = ReadBytes(file);
    try {
        return ParseContentJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.generic_string());
    } catch (const ContentError& e) {
        throw AudioContentError(e.what());
    }
}

// A missing directory gives an empty list, not an error. Directory iteration has no fixed order,
// so the sort is what makes the load order, the reported error and the chosen mixer file
// repeatable.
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

}  // namespace

// AudioLibrary passes its lookups through this too, so stored and requested paths meet in one
// form: "content/assets/sounds/coin_1.json" and "assets/sounds/coin_1" give the same key.
std::string AudioLibraryLoader::AssetKey(std::string_view p) {
    if (p.starts_with("content/")) p.remove_prefix(8);
    if (p.ends_with(".json")) p.remove_suffix(5);
    return std::string(p);
}

AudioLibraryLoader::AudioLibraryLoader(stdfs::path contentDir, AudioLogSink log) : _contentDir(std::move(contentDir)), _log(std::move(log)) {
    for (const char* folder : {"assets/music", "assets/sounds"})  // the long renders start first
        for (auto& file : JsonFilesUnder(_contentDir / folder, true)) _files.push_back(std::move(file));
}

float AudioLibraryLoader::progress() const {
    if (_done) return 1.0f;
    // With 9 files, 3 taken give 0.3 and all 9 give 0.9 until the mixer is read. The extra one
    // also avoids a division by zero when there are no files.
    return static_cast<float>(_next) / static_cast<float>(_files.size() + 1);  // the mixer is the last piece
}

// Touches no loader state, which is what lets Run call it on several workers at once. Name clashes
// are therefore left to Take.
LoadedClip AudioLibraryLoader::ReadDefinition(const stdfs::path& file, const std::string& assetPath) {
    const std::string where = file.generic_string();
    const nlohmann::json j = ReadJson(file);
    if (!j.is_object()) throw AudioContentError(where + ": expected an object");
    // A missing or non-text type becomes empty and ends in the 'type' error below.
    const std::string type = j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
    LoadedClip loaded;
    loaded.assetPath = assetPath;
    loaded.file = where;
    if (type == "synth") {
        loaded.clip = std::make_unique<AudioClip>(SynthRenderer::Render(AudioContentParser::ParseSynth(j, where)));
    } else if (type == "music") {
        auto music = std::make_shared<const MusicDefinition>(AudioContentParser::ParseMusic(j, where));
        // Only the name and the length are settled here; AudioLibrary fills in the samples later
        // from the definition kept in `music`.
        loaded.clip = std::make_shared<AudioClip>(music->name, 2, MusicSequencer::LoopFrames(*music));
        loaded.music = std::move(music);
    } else if (type == "file") {
        // Rejecting unknown fields reports a misspelled "gainDb" instead of silently ignoring it.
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
        // The extension is compared exactly, so ".WAV" is refused. The file has been read by now,
        // so an unreadable one is reported before a wrong extension.
        AudioClip clip = ext == ".ogg" ? DecodeOggVorbis(bytes, name, audio.generic_string())
                       : ext == ".wav" ? DecodeWav(bytes, name, audio.generic_string())
                                       : throw AudioContentError(where + ": field 'file': expected a .wav or .ogg file");
        if (j.contains("gainDb")) {
            if (!j["gainDb"].is_number()) throw AudioContentError(where + ": field 'gainDb': expected a number");
            // Decibels to an amplitude factor: 20 gives 10, 0 gives 1 and -20 gives 0.1.
            const float g = std::pow(10.0f, j["gainDb"].get<float>() / 20.0f);
            std::vector<float> s = clip.samples();
            for (float& v : s) v *= g;
            // The decoder has already resampled, so the scaled copy needs no rate.
            clip = AudioClip(name, clip.channels(), std::move(s));
        }
        loaded.clip = std::make_unique<AudioClip>(std::move(clip));
    } else {
        throw AudioContentError(where + ": field 'type': expected one of synth, music, file");
    }
    if (loaded.clip->name().empty()) throw AudioContentError(where + ": field 'name': must not be empty");
    return loaded;
}

void AudioLibraryLoader::Take(LoadedClip loaded) {
    auto it = _names.find(loaded.clip->name());
    if (it != _names.end())
        throw AudioContentError(loaded.file + ": field 'name': '" + loaded.clip->name() + "' is already used by " + _clips[it->second].file);
    // The size before the push is the index the clip is about to get, so these two lines must keep
    // their order.
    _names.emplace(loaded.clip->name(), _clips.size());
    _clips.push_back(std::move(loaded));
}

void AudioLibraryLoader::ReadMixer() {
    const auto mixers = JsonFilesUnder(_contentDir / "assets/mixer", false);
    if (!mixers.empty()) {
        const std::string where = mixers.front().generic_string();
        _mixer = AudioContentParser::ParseMixer(ReadJson(mixers.front()), where);
        try {
            // A throwaway mixer runs the constructor's own checks on the definition, so a bad one
            // fails during loading, with the file's name, and not when the real mixer is built.
            AudioMixer check(_mixer, [](int, const std::string&) {});
        } catch (const std::invalid_argument& e) {
            throw AudioContentError(where + ": " + e.what());
        }
    } else {
        AudioLogWrite(_log, AudioLogLevel::Info, "no mixer under " + (_contentDir / "assets/mixer").generic_string() + "; using the default mixer");
    }
    // Fixtures and tools run on content without sound; the game itself checks its named clips.
    if (_clips.empty()) AudioLogWrite(_log, AudioLogLevel::Info, "no sounds or music under " + _contentDir.generic_string());
}

// Returns true once nothing is left, so callers repeat it until then. After an exception the
// loader counts as done: further calls return true at once, with no clips held.
bool AudioLibraryLoader::Step() {
    if (_done) return true;
    try {
        if (_next < _files.size()) {
            const stdfs::path& file = _files[_next];
            Take(ReadDefinition(file, AssetKey(file.lexically_relative(_contentDir).generic_string())));
            // Advances only after Take has accepted the clip, so progress() counts finished files.
            ++_next;
            return false;
        }
        ReadMixer();
    } catch (...) {
        _done = true;
        _clips.clear();
        _names.clear();
        throw;
    }
    _done = true;
    return true;
}

void AudioLibraryLoader::Run() {
    if (!kHasThreads) {
        while (!Step()) {
        }
        return;
    }
    // Definitions render independently, so they render side by side; results are taken in file
    // order, so the error reported for bad content is always the same one.
    std::vector<std::future<LoadedClip>> pending;
    // Starts at _next, so files already taken by earlier Step calls are not read twice.
    for (std::size_t i = _next; i < _files.size(); ++i) {
        const stdfs::path file = _files[i];
        const std::string asset = AssetKey(file.lexically_relative(_contentDir).generic_string());
        // The path and key are captured by value because the task can outlive this loop pass.
        pending.push_back(RunBeside([file, asset] { return ReadDefinition(file, asset); }));
    }
    std::exception_ptr firstError;
    // Waits for every task even after a failure, so none is left unfinished when the error is
    // thrown. Later results are then dropped and later errors ignored.
    for (auto& p : pending) {
        try {
            LoadedClip loaded = p.get();
            if (!firstError) Take(std::move(loaded));
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    // Marks the files as taken, so the Step call at the end goes straight to the mixer and reuses
    // its cleanup on failure.
    _next = _files.size();
    if (firstError) {
        _done = true;
        _clips.clear();
        _names.clear();
        std::rethrow_exception(firstError);
    }
    Step();
}

}  // namespace engine
