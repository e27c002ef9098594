/*
 * Turns each game event into a JSON object, stamps it with the frame number and appends it as one
 * line to the report file. Both public reports go through Append, which holds the only failure
 * handling.
 */
#include "engine/services/Analytics.h"

#include "engine/core/Application.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/FileSystem.h"

namespace engine {

namespace {

void Append(json line) {
    // The frame orders reports within a run without putting wall-clock time into the data.
    line["frame"] = Time::frameCount;
    const std::string path = Analytics::filePath();
    if (!fs::AppendFile(path, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n')) {
        static bool warned = false;
        if (!warned) Log::Warning("Analytics: cannot append to " + path + "; reports are dropped.");
        warned = true;
    }
}

}  // namespace

std::string Analytics::filePath() {
    const std::string& dir = Application::persistentDataPath();
    // An empty folder gives the bare file name, relative to the working directory; joining it
    // anyway would point at the file system root.
    return dir.empty() ? std::string(kFileName) : dir + "/" + kFileName;
}

void Analytics::GameStarted(int level) { Append({{"event", "game_started"}, {"level", level}}); }

void Analytics::GameFinished(bool success, int value) {
    Append({{"event", "game_finished"}, {"success", success}, {"value", value}});
}

}  // namespace engine
