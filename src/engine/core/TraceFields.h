#pragma once
// The keys one writer adds to a frame's trace line, without the trace's JSON: numbers, flags, texts,
// empty values, nested groups and lists of texts. Game code writes its trace keys through this.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class TraceFields {
public:
    // Adds (or replaces) the trace writer of that name; it fills its keys into every frame's line.
    static void AddWriter(const std::string& name, std::function<void(TraceFields&)> writer);

    void Set(const std::string& key, float value);
    void Set(const std::string& key, double value);
    void Set(const std::string& key, int value);
    void Set(const std::string& key, long value);
    void Set(const std::string& key, bool value);
    void Set(const std::string& key, const std::string& value);
    void Set(const std::string& key, const char* value);
    void SetNull(const std::string& key);
    void SetTexts(const std::string& key, const std::vector<std::string>& texts);
    // The group under `key`, made empty (it replaces what the key held).
    TraceFields Group(const std::string& key);

private:
    // The trace's JSON object this writes into; only the trace makes these.
    explicit TraceFields(void* node) : _node(node) {}
    void* _node;
};

}  // namespace engine
