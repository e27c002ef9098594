#pragma once
// A player of clips. One main sound at a time (Play restarts it from the beginning, cutting off
// what it played) plus any number of layered one-shots (PlayOneShot). Volume, pitch, loop and
// the output group apply to both and may change while playing; they reach the audio thread at
// the next AudioMixer::Update, Play or PlayOneShot.
//
// Main thread only. The source finds its mixer through the constructor or, when built with the
// default constructor, through outputAudioMixerGroup at the first Play. A cut-off sound fades
// over about 2 ms instead of stopping dead, so cuts never click.
#include <cstdint>

namespace engine {

class AudioClip;
class AudioMixer;
class AudioMixerGroup;

class AudioPlayer {
public:
    AudioPlayer() = default;
    explicit AudioPlayer(AudioMixer& mixer);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const AudioClip* clip = nullptr;
    float volume = 1.0f;  // linear, 0..1
    float pitch = 1.0f;   // playback-rate factor, clamped to [1/16, 16]
    bool loop = false;
    AudioMixerGroup* outputAudioMixerGroup = nullptr;  // null: the mixer's master group

    void Play();
    void Stop();  // stops the main sound and the one-shots
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
    // True from Play until Stop or until a non-looping clip has played to its end.
    bool isPlaying() const;

    AudioMixer* audioMixer() const { return _mixer; }

private:
    friend class AudioMixer;
    bool Attach();
    void Detach() { _mixer = nullptr; _slot = -1; _playing = false; }

    AudioMixer* _mixer = nullptr;
    int _slot = -1;
    std::uint32_t _serial = 0;
    bool _playing = false;
};

}  // namespace engine
