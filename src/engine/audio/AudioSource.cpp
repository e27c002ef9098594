/*
 * Connects scene components to the mixer: enabling creates a player, and Sync copies the public
 * fields into it before each play and on every LateUpdate. The player is kept when the component
 * is disabled, so enabling again reuses it. Play, Stop and PlayOneShot do nothing before the first
 * OnEnable.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Reflection.h"

namespace engine {

AudioSource::AudioSource() { ReceiveFrameCalls(false, true, false); }

void AudioSource::Describe(Schema<AudioSource>& s) {
    s.Field("clip", &AudioSource::clip);
    s.Field("volume", &AudioSource::volume);
    s.Field("pitch", &AudioSource::pitch);
    s.Field("loop", &AudioSource::loop);
    s.Field("playOnAwake", &AudioSource::playOnAwake);
    s.Field("output", &AudioSource::output);
    s.Method("Play", &AudioSource::Play);
    s.Method("Stop", &AudioSource::Stop);
}
REGISTER_COMPONENT(AudioSource);

void AudioSource::OnEnable() {
    if (!_player) {
        AudioMixer* m = AudioService::mixer();
        // Without a running mixer the player starts unattached and takes its mixer from the output
        // group on a later play.
        _player = m ? std::make_unique<AudioPlayer>(*m) : std::make_unique<AudioPlayer>();
    }
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (_player) _player->Stop();
}

void AudioSource::Sync() {
    if (!_player) return;
    _player->clip = clip.get();
    _player->volume = volume;
    _player->pitch = pitch;
    _player->loop = loop;
    // A missing output or an unknown group name gives null, which means the master group.
    AudioMixerGroup* group = output ? output->Resolve() : nullptr;
    if (_player->outputAudioMixerGroup != group) _player->outputAudioMixerGroup = group;
}

void AudioSource::Play() {
    if (!_player) return;  // not yet enabled: nothing can sound
    Sync();
    _player->Play();
}

void AudioSource::Stop() {
    if (_player) _player->Stop();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!_player || !oneShot) return;
    Sync();
    _player->PlayOneShot(oneShot.get(), volumeScale);
}

void AudioSource::LateUpdate() { Sync(); }

}  // namespace engine
