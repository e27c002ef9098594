#pragma once
// The command line of powderdash. Unknown options and bad values are errors (exit status 2).
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Screenshot {
    long frame = 0;
    std::string path;
};

struct Options {
    bool headless = false;
    std::string scene;  // name or index; empty: the first scene of the list
    std::optional<int> sceneIndex;  // set when `scene` is an index
    long frames = -1;
    std::optional<unsigned long long> seed;
    std::string dataDir;
    std::string contentDir;
    std::string replay;
    std::string record;
    std::string trace;
    std::vector<Screenshot> screenshots;
    int width = 540, height = 960;
    bool hasSafeArea = false;
    float safeArea[4] = {0, 0, 0, 0};
    std::string captureAudio;
    bool autopilot = false;
    // --autopilot-crash: seconds of play after which the autopilot crashes on purpose; negative: never.
    float autopilotCrashAfter = -1.0f;
    // --autopilot-bad-tricks: the autopilot plays the trick mini-games badly.
    bool autopilotBadTricks = false;
    bool help = false;
    // --uncapped: frames as fast as the machine draws them (benchmarks); otherwise 60 a second.
    bool uncapped = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is valid
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* Usage();

}  // namespace app
