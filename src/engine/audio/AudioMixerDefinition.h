#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioMixerSnapshot.h"

namespace engine {

// Plain description of a mixer, as read from content/assets/mixer/*.json.
struct AudioMixerDefinition {
    struct Group {
        std::string name;
        std::string parent;  // empty for the master; parents are listed before their children
        bool filters = false;
    };
    struct Exposed {
        std::string name;   // e.g. "Music_Vol"
        std::string group;  // whose volume it sets, in decibels
        float value = 0.0f;
    };
    struct Snapshot {
        std::string name;
        std::map<std::string, AudioMixerGroupSetting> groups;  // groups not named stay neutral
    };
    std::string name = "Main";
    std::vector<Group> groups;
    std::vector<Exposed> exposed;
    std::vector<Snapshot> snapshots;
    std::string startSnapshot;  // empty: the first snapshot

    // Master, Music and SFX (both filtered); "Music_Vol" and "SFX_Vol"; snapshots "Neutral",
    // "LowPass" and "HighPass" — the same as content/assets/mixer/Main.json.
    static AudioMixerDefinition Default();
};

}  // namespace engine
