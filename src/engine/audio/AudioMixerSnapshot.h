#pragma once
#include <string>
#include <vector>

namespace engine {

class AudioMixer;

// What a snapshot sets on one group. Neutral values leave the sound unchanged.
struct AudioMixerGroupSetting {
    float volumeDb = 0.0f;
    float lowPassHz = 22000.0f;
    float highPassHz = 10.0f;
};

// A stored state of every group, reached smoothly by TransitionTo.
class AudioMixerSnapshot {
public:
    const std::string& name() const { return _name; }
    AudioMixer* audioMixer() const { return _mixer; }
    const AudioMixerGroupSetting& setting(int groupIndex) const { return _settings[static_cast<std::size_t>(groupIndex)]; }
    // Moves the mixer to this snapshot over `seconds` of game time (0: at the next Update).
    void TransitionTo(float seconds);

private:
    friend class AudioMixer;
    std::string _name;
    AudioMixer* _mixer = nullptr;
    std::vector<AudioMixerGroupSetting> _settings;
};

}  // namespace engine
