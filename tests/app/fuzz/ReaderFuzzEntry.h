#pragma once
// One fuzz input through one of the readers that take files from outside. The first byte picks
// the reader, the rest is the file's text. Shared by the libFuzzer target and the test that runs
// the seed corpus through it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace readerfuzz {

// The readers, in the order of the first byte (modulo their number).
enum class Reader : std::uint8_t { Material, Mesh, PoseClip, AnimatorController, Timeline, InputRecording, Settings, Count };

// Reads the input; returns normally on success and on a content error, and lets nothing else out.
// `scratch` is a folder the settings reader may write its file into.
void ReadOne(const std::uint8_t* data, std::size_t size, const std::string& scratch);

}  // namespace readerfuzz
