/*
 * Builds a default mixer in code, a master bus with two filtered children, without reading a
 * content file.
 */
#include "engine/audio/AudioMixerDefinition.h"

namespace engine {

AudioMixerDefinition AudioMixerDefinition::Default() {
    AudioMixerDefinition d;
    d.groups = {{"Master", "", false}, {"Music", "Master", true}, {"SFX", "Master", true}};
    d.exposed = {{"Music_Vol", "Music", 0.0f}, {"SFX_Vol", "SFX", 0.0f}};
    // The three numbers are decibels, low-pass Hz and high-pass Hz; an empty map is all neutral.
    d.snapshots = {{"Neutral", {}},
                   {"LowPass", {{"Music", {-3.0f, 600.0f, 10.0f}}, {"SFX", {-2.0f, 900.0f, 10.0f}}}},
                   {"HighPass", {{"Music", {-1.0f, 22000.0f, 1100.0f}}, {"SFX", {0.0f, 22000.0f, 800.0f}}}}};
    d.startSnapshot = "Neutral";
    return d;
}

}  // namespace engine
