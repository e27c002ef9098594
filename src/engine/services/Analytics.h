#pragma once
// The publisher reports: game started (with the level number) and game finished (with a success
// flag and a number). Each report is appended as one JSON line to "analytics.jsonl" in the data
// folder; nothing is sent anywhere. A report that cannot be written costs one warning, never the run.
//
//   {"event":"game_started","level":3,"frame":120}
//   {"event":"game_finished","success":true,"value":1480,"frame":3720}
#include <string>

namespace engine {

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static void GameStarted(int level);
    static void GameFinished(bool success, int value);
    static std::string filePath();
};

}  // namespace engine
