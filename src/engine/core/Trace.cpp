/*
 * Builds one JSON object per frame: the fixed keys first, then whatever the registered writers
 * add, and returns it whether or not a trace file is open.
 */
#include "engine/core/Trace.h"

#include <map>

#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/TraceFile.h"
#include "engine/core/World.h"

namespace engine {

namespace {
std::map<std::string, Trace::Field>& Writers() {
    static std::map<std::string, Trace::Field> writers;
    return writers;
}
}  // namespace

void Trace::AddWriter(const std::string& name, Field writer) { Writers()[name] = std::move(writer); }
void Trace::RemoveWriter(const std::string& name) { Writers().erase(name); }

json Trace::WriteFrame() {
    json line;
    line["frame"] = Time::frameCount;
    line["time"] = Time::time;
    line["timeScale"] = Time::timeScale;
    line["scene"] = SceneManager::Get().activeSceneName();
    json log = json::array();
    for (const auto& e : Log::TakeFrameLines()) log.push_back({{"level", LogLevelName(e.level)}, {"text", e.text}});
    line["log"] = log;
    line["objects"] = World::Get().liveObjectCount();
    // Writers run in name order, as the map sorts them, and after the fixed keys, so one that sets
    // a fixed key replaces its value.
    for (auto& [name, writer] : Writers()) writer(line);
    // Invalid UTF-8 in a text becomes the replacement character; the default handler would throw.
    if (TraceFile::isOpen()) TraceFile::WriteLine(line.dump(-1, ' ', false, json::error_handler_t::replace));
    return line;
}

}  // namespace engine
