#pragma once
// Reading an audio library's content in bounded steps, for a build without threads that must not
// hold the page for the whole load: each Step reads one definition file (an effect is synthesised
// or decoded there; music is only parsed, it renders later), and the last step reads the mixer.
// Stepping to the end gives exactly what AudioLibrary::Load gives (it runs this loader), and a bad
// definition throws the same AudioContentError naming the file and field, from the step that read it.
//
//   AudioLibraryLoader loader(contentDir, log);
//   each frame: if (loader.Step()) library.Adopt(loader);
//
// One thread at a time; Run() may use workers.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioMixerDefinition.h"
#include "engine/audio/MusicSequencer.h"

namespace engine {

// One definition as read: the clip (music: its name and length, samples to come) and where it came from.
struct LoadedClip {
    std::shared_ptr<AudioClip> clip;
    std::string assetPath;  // "assets/sounds/coin_1"
    std::string file;
    std::shared_ptr<const MusicDefinition> music;  // set for music, which renders after loading
};

class AudioLibraryLoader {
public:
    AudioLibraryLoader(std::filesystem::path contentDir, AudioLogSink log = {});

    // Reads the next file; true once everything is read. Throws AudioContentError on bad content
    // (the loader is then finished with nothing to adopt).
    bool Step();
    bool done() const { return _done; }
    float progress() const;  // 0 … 1 over the files
    // Everything left at once: where there are threads the definitions are read side by side.
    void Run();

    // Reads one definition file; assetPath is its key for lookups.
    static LoadedClip ReadDefinition(const std::filesystem::path& file, const std::string& assetPath);
    // "content/assets/sounds/coin_1.json" → "assets/sounds/coin_1".
    static std::string AssetKey(std::string_view path);

private:
    friend class AudioLibrary;
    void Take(LoadedClip loaded);
    void ReadMixer();

    std::filesystem::path _contentDir;
    AudioLogSink _log;
    std::vector<std::filesystem::path> _files;
    std::size_t _next = 0;
    bool _done = false;
    std::vector<LoadedClip> _clips;
    std::map<std::string, std::size_t, std::less<>> _names;
    AudioMixerDefinition _mixer = AudioMixerDefinition::Default();
};

}  // namespace engine
