/*
 * Turns play and stop calls into commands for one mixer slot, claimed on first use and given back
 * on destruction. Each command carries the parameters read at that moment, and a serial tells one
 * main sound from the next.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

AudioPlayer::AudioPlayer(AudioMixer& mixer) : _mixer(&mixer) {}

AudioPlayer::~AudioPlayer() {
    if (_mixer && _slot >= 0) _mixer->UnregisterSource(_slot);
}

bool AudioPlayer::Attach() {
    if (!_mixer && outputAudioMixerGroup) _mixer = outputAudioMixerGroup->audioMixer();
    if (!_mixer) return false;
    // A slot that stays negative means registration failed; the next call tries again.
    if (_slot < 0) _slot = _mixer->RegisterSource(this);
    return _slot >= 0;
}

void AudioPlayer::Play() {
    if (!Attach()) return;
    AudioMixer::Command c;
    c.slot = static_cast<std::int16_t>(_slot);
    c.params = _mixer->ParamsOf(*this);
    // Playing with no clip still cuts off the previous sound, under its old serial.
    if (!clip) {
        c.kind = AudioMixer::Command::Kind::Stop;
        c.serial = _serial;
        _playing = false;
        _mixer->Send(c);
        return;
    }
    _serial = _mixer->NextSerial();
    _playing = true;
    c.kind = AudioMixer::Command::Kind::Play;
    c.serial = _serial;
    c.clip = clip;
    // When Send returns false, nothing counts as playing.
    _playing = _mixer->Send(c);
}

void AudioPlayer::Stop() {
    if (!_mixer || _slot < 0) return;
    AudioMixer::Command c;
    c.kind = AudioMixer::Command::Kind::Stop;
    c.slot = static_cast<std::int16_t>(_slot);
    c.serial = _serial;
    c.params = _mixer->ParamsOf(*this);
    _playing = false;
    _mixer->Send(c);
}

void AudioPlayer::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    if (!oneShot || !Attach()) return;
    AudioMixer::Command c;
    c.kind = AudioMixer::Command::Kind::PlayOneShot;
    c.slot = static_cast<std::int16_t>(_slot);
    c.clip = oneShot;
    c.scale = volumeScale;
    c.params = _mixer->ParamsOf(*this);
    _mixer->Send(c);
}

bool AudioPlayer::isPlaying() const {
    // If serial 7 finishes after Play took 8, then 7 != 8 and the new sound still counts as
    // playing.
    return _playing && _mixer && _slot >= 0 && _mixer->FinishedSerial(_slot) != _serial;
}

}  // namespace engine
