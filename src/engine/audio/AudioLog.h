#pragma once
// Where the audio engine reports problems. The engine's Log is routed here by whoever owns the
// audio system; without a sink, lines go to stderr.
#include <functional>
#include <string>

namespace engine {

enum class AudioLogLevel : int { Info = 0, Warning = 1, Error = 2 };

using AudioLogSink = std::function<void(int level, const std::string& text)>;

// Calls the sink, or writes "[audio] <level>: text" to stderr when the sink is empty.
void AudioLogWrite(const AudioLogSink& sink, AudioLogLevel level, const std::string& text);

}  // namespace engine
