#pragma once
// The scene component that plays clips: an AudioPlayer with its settings as described fields, so
// content files author sources ("clip", "volume", "loop", "output", "playOnAwake") and game code
// calls Play, Stop and PlayOneShot. Settings changed in code reach the player on Play and every
// frame. Disabling the component stops it.
#include <memory>

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"

namespace engine {

template <typename T> struct Schema;
class AudioClip;

// A mixer group or snapshot named in content: "assets/mixer/Main#Music", "assets/mixer/Main#LowPass".
class AudioMixerGroupAsset : public Asset {
public:
    std::string groupName;
    AudioMixerGroup* Resolve() const;
};

class AudioMixerSnapshotAsset : public Asset {
public:
    std::string snapshotName;
    // Moves the whole mix to this snapshot over seconds of game time; a warning when no mixer runs.
    void TransitionTo(float seconds) const;
};

class AudioSource : public Behaviour {
public:
    AudioSource();
    static void Describe(Schema<AudioSource>& s);

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    std::shared_ptr<AudioMixerGroupAsset> output;  // null: the master group

    void Play();
    void Stop();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const { return _player && _player->isPlaying(); }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Sync();
    std::unique_ptr<AudioPlayer> _player;
};

}  // namespace engine
