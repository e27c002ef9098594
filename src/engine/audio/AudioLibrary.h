#pragma once
// Every clip the game can play and the mixer's definition, loaded from content:
//   <content>/assets/sounds/**/*.json   effects: synthesised, or decoded from a .wav/.ogg file
//   <content>/assets/music/**/*.json    music: sequenced patterns rendered into seamless loops
//   <content>/assets/mixer/*.json       the mixer (the first file by name)
// Clips are looked up by name ("Coin_1") or by asset path ("assets/sounds/coin_1", with or
// without ".json", with or without a leading "content/").
//
// Ownership: the library owns its clips; keep it alive as long as any source may play them
// (normally for the whole run). Loading happens on the calling thread (or in steps, through
// AudioLibraryLoader), except music: a music clip is there at once with its name and length, and
// renders only once it is wanted (AudioClip::MarkWanted: a voice plays it, or a scene that will
// play it soon asks ahead), beside the main thread, one piece of music after another; it becomes
// audible when its samples are ready. So only the music a run plays takes memory (a theme is
// megabytes), and the start-up never waits for synthesis. Where there are no threads, the music
// renders in pieces, one per StepRendering call, which the running audio engine makes once a frame.
#include <future>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLibraryLoader.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/MusicRender.h"
#include "engine/audio/MusicSequencer.h"

namespace engine {

class AudioLibrary {
public:
    explicit AudioLibrary(AudioLogSink log = {});
    // Music still rendering is given up (a program quitting at once does not wait for it); its
    // clips stay silent.
    ~AudioLibrary();
    AudioLibrary(AudioLibrary&&) = default;
    AudioLibrary& operator=(AudioLibrary&&) = default;

    // Loads everything under contentDir; throws AudioContentError naming the file and field of
    // the first bad definition, leaving the library as it was.
    void Load(const std::filesystem::path& contentDir);
    // Takes what a finished loader read (replacing what the library held) and starts the music.
    void Adopt(AudioLibraryLoader& loader);

    // One definition file; assetPath is its key for lookups (e.g. "assets/sounds/coin_1").
    void LoadClipFile(const std::filesystem::path& file, const std::string& assetPath);

    const AudioClip* FindClip(std::string_view nameOrAssetPath) const;
    const AudioClip* FindClipByName(std::string_view name) const;
    const AudioClip* FindClipByPath(std::string_view assetPath) const;
    // The clip itself, shared with the asset fields that name it; null when there is none.
    std::shared_ptr<AudioClip> ShareClip(std::string_view nameOrAssetPath) const;
    std::vector<std::string> clipNames() const;
    std::size_t clipCount() const { return _clips.size(); }

    const AudioMixerDefinition& mixerDefinition() const { return _mixer; }

    // Starts rendering the music wanted since the last call. Main thread, once a frame.
    void RenderWanted();
    // Renders every music clip and waits until each has its samples (audio captures, tools and
    // tests that read them).
    void FinishRendering();
    // Where there are no threads: renders about `budget` sample frames of the music still to come
    // (see MusicRender); true once none is left. Elsewhere the music renders on its worker: true.
    bool StepRendering(std::size_t budget);

private:
    using Loaded = LoadedClip;
    struct SteppedRender {
        Loaded music;
        std::unique_ptr<MusicRender> render;  // borrows music.music
    };
    void StartRendering(std::vector<Loaded> music);
    void Add(Loaded loaded, std::vector<Loaded>& into, std::map<std::string, std::size_t, std::less<>>& names) const;

    AudioLogSink _log;
    std::vector<Loaded> _clips;
    std::map<std::string, std::size_t, std::less<>> _byName;
    std::map<std::string, std::size_t, std::less<>> _byPath;
    AudioMixerDefinition _mixer = AudioMixerDefinition::Default();
    std::shared_ptr<std::atomic<bool>> _stopRendering = std::make_shared<std::atomic<bool>>(false);
    std::vector<Loaded> _unwanted;  // music nobody has asked for yet
    std::vector<std::shared_future<void>> _rendering;
    std::vector<SteppedRender> _stepped;
};

}  // namespace engine
