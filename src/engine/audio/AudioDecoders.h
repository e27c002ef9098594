#pragma once
// Decoders for recorded sounds: RIFF/WAVE (8/16/24/32-bit integer PCM, 32/64-bit float,
// extensible headers) and Ogg Vorbis (stb_vorbis). Both resample to the mixer's rate. They throw
// AudioContentError with `where` (normally the file name) in the message.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

AudioClip DecodeWav(const std::vector<std::uint8_t>& bytes, const std::string& clipName, const std::string& where);
AudioClip DecodeOggVorbis(const std::vector<std::uint8_t>& bytes, const std::string& clipName, const std::string& where);

}  // namespace engine
