/*
 * Wraps the frame's JSON line so that writers can fill it without seeing the JSON type. AddWriter
 * hands Trace a function that makes a TraceFields around the line for one call, and the setters
 * and Group write straight into the node it points to.
 */
#include "engine/core/TraceFields.h"

#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
json& Node(void* node) { return *static_cast<json*>(node); }
}  // namespace

void TraceFields::AddWriter(const std::string& name, std::function<void(TraceFields&)> writer) {
    Trace::AddWriter(name, [writer = std::move(writer)](json& line) {
        // Lives only for this call and points into the line, so a writer must not keep it or a
        // group taken from it.
        TraceFields fields(&line);
        writer(fields);
    });
}

void TraceFields::Set(const std::string& key, float value) { Node(_node)[key] = value; }
void TraceFields::Set(const std::string& key, double value) { Node(_node)[key] = value; }
void TraceFields::Set(const std::string& key, int value) { Node(_node)[key] = value; }
void TraceFields::Set(const std::string& key, long value) { Node(_node)[key] = value; }
void TraceFields::Set(const std::string& key, bool value) { Node(_node)[key] = value; }
void TraceFields::Set(const std::string& key, const std::string& value) { Node(_node)[key] = value; }
// The value must not be null, since a std::string is built from it.
void TraceFields::Set(const std::string& key, const char* value) { Node(_node)[key] = std::string(value); }
void TraceFields::SetNull(const std::string& key) { Node(_node)[key] = nullptr; }

void TraceFields::SetTexts(const std::string& key, const std::vector<std::string>& texts) {
    json list = json::array();
    for (const auto& t : texts) list.push_back(t);
    Node(_node)[key] = std::move(list);
}

TraceFields TraceFields::Group(const std::string& key) {
    json& group = Node(_node)[key];
    group = json::object();
    return TraceFields(&group);
}

}  // namespace engine
