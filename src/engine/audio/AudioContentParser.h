#pragma once
// Reads the JSON content formats (documented in content/assets/sounds/README.md) into plain
// definitions. Every error is an AudioContentError "<where>: field '<path>': <what was expected>".
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/MusicSequencer.h"
#include "engine/audio/SynthRenderer.h"

namespace engine {

class AudioContentParser {
public:
    static SynthSound ParseSynth(const nlohmann::json& j, const std::string& where);
    static MusicDefinition ParseMusic(const nlohmann::json& j, const std::string& where);
    static AudioMixerDefinition ParseMixer(const nlohmann::json& j, const std::string& where);
    static SynthLayer ParseLayer(const nlohmann::json& j, const std::string& where, const std::string& path);
};

}  // namespace engine
