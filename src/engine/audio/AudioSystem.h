#pragma once
// The audio engine in one piece, for the application to own: the clip library, the mixer built
// from the content's mixer definition, and the device chosen from the command line.
//
//   engine::AudioSystem audio({contentDir, {headless, capturePath}, logSink});  // may throw AudioContentError
//   each frame: audio.Update(Time::deltaTime, Time::unscaledDeltaTime);
//
// Members are destroyed device first, then mixer, then clips, so nothing plays a freed clip.
// Main thread only. The sound card opens on a worker (where there are threads: connecting to the
// system's sound server can take a good part of a second): the mixer runs from the start, and the
// card starts pulling from it once open; what plays before that starts late, not lost.
#include <filesystem>
#include <future>
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

class AudioSystem {
public:
    struct Options {
        std::filesystem::path contentDir;
        AudioDeviceChoice device;
        AudioLogSink log;
    };
    explicit AudioSystem(const Options& options);
    // The same on what a finished loader read (a load spread over frames).
    AudioSystem(const Options& options, AudioLibraryLoader& loaded);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioLibrary& library() { return _library; }
    AudioMixer& mixer() { return *_mixer; }
    // Null while the sound card is still opening.
    AudioDevice* device() { return _device.get(); }

    // Snapshot transitions follow game time (they stop while the game is paused); headless
    // devices render the frame's unscaled time, as a real device would keep playing.
    void Update(float gameDeltaSeconds, float unscaledDeltaSeconds);

private:
    void Start(const Options& options);
    AudioLibrary _library;
    std::unique_ptr<AudioMixer> _mixer;
    std::unique_ptr<AudioDevice> _device;
    std::future<std::unique_ptr<AudioDevice>> _opening;  // destroyed first: waits for the worker
};

}  // namespace engine
