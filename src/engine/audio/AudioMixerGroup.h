#pragma once
#include <string>

namespace engine {

class AudioMixer;

// A bus: sources routed here are summed, filtered (when the group has filters), scaled by the
// group's volume and passed to the parent group. The group without a parent is the master.
class AudioMixerGroup {
public:
    const std::string& name() const { return _name; }
    int index() const { return _index; }
    AudioMixer* audioMixer() const { return _mixer; }
    const AudioMixerGroup* parent() const { return _parent; }
    bool hasFilters() const { return _filters; }

private:
    friend class AudioMixer;
    std::string _name;
    int _index = 0;
    AudioMixer* _mixer = nullptr;
    AudioMixerGroup* _parent = nullptr;
    bool _filters = false;
};

}  // namespace engine
