/*
 * Passes a snapshot's transition request on to its mixer.
 */
#include "engine/audio/AudioMixerSnapshot.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

void AudioMixerSnapshot::TransitionTo(float seconds) { _mixer->TransitionTo(*this, seconds); }

}  // namespace engine
