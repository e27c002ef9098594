#include "engine/prefs/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace engine {

using json = nlohmann::json;

namespace {
constexpr const char* kFileName = "settings.json";

// Each unreadable file gets a name of its own, so a second one never replaces the copy of the first.
std::string KeepAside(const std::string& path) {
    std::string kept = path + ".corrupt";
    for (int n = 2; fs::Exists(kept) && n < 1000; ++n) kept = path + ".corrupt." + std::to_string(n);
    std::rename(path.c_str(), kept.c_str());
    return kept;
}

// The nearest int to a stored integer: a file edited by hand may hold any JSON integer.
int ClampedInt(const json& v, const std::string& key) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    std::int64_t n = 0;
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        n = u > static_cast<std::uint64_t>(hi) ? hi : static_cast<std::int64_t>(u);
    } else {
        n = v.get<std::int64_t>();
    }
    if (n < lo || n > hi) {
        Log::Warning("Settings: \"" + key + "\" holds " + v.dump() + ", beyond an int; it reads as the nearest int.");
        n = n < lo ? lo : hi;
    }
    return static_cast<int>(n);
}

// The nearest float to a stored number: converting a double beyond a float's range is undefined.
float ClampedFloat(const json& v, const std::string& key) {
    const double d = v.get<double>();
    if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) return static_cast<float>(d);
    Log::Warning("Settings: \"" + key + "\" holds " + v.dump() + ", beyond a float; it reads as the nearest float.");
    return d < 0 ? -FLT_MAX : FLT_MAX;
}
}  // namespace

SettingsStore& SettingsStore::Get() {
    static SettingsStore store;
    return store;
}

void SettingsStore::Close() {
    _entries.clear();
    _path.clear();
    _dirty = false;
}

void SettingsStore::Open(const std::string& dataFolder) {
    _entries.clear();
    _dirty = false;
    fs::CreateDirectories(dataFolder);
    _path = dataFolder + "/" + kFileName;
    PrepareSaves();
    if (fs::Exists(_path) && !fs::IsRegularFile(_path)) {
        // Reading a FIFO would wait for a writer forever; a folder cannot be replaced by a save.
        const std::string kept = KeepAside(_path);
        Log::Error("The settings file " + _path + " is not a regular file; starting with empty settings. It was moved to " + kept + ".");
        return;
    }
    auto text = fs::ReadFile(_path);
    if (!text) return;
    try {
        const json doc = json::parse(*text);
        if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object()) throw std::runtime_error("no \"entries\" object");
        for (auto it = doc["entries"].begin(); it != doc["entries"].end(); ++it) {
            const json& e = it.value();
            if (!e.is_object() || e.size() != 1) throw std::runtime_error("entry \"" + it.key() + "\" is not {kind: value}");
            if (e.contains("int") && e["int"].is_number_integer()) _entries[it.key()] = ClampedInt(e["int"], it.key());
            else if (e.contains("float") && e["float"].is_number()) _entries[it.key()] = ClampedFloat(e["float"], it.key());
            else if (e.contains("string") && e["string"].is_string()) _entries[it.key()] = e["string"].get<std::string>();
            else throw std::runtime_error("entry \"" + it.key() + "\" has an unknown kind");
        }
    } catch (const std::exception& e) {
        _entries.clear();
        const std::string kept = KeepAside(_path);
        Log::Error("The settings file " + _path + " is unreadable (" + e.what() + "); starting with empty settings. The file was kept as " + kept + ".");
    }
}

bool SettingsStore::HasKey(const std::string& key) { return Get()._entries.count(key) != 0; }

int SettingsStore::GetInt(const std::string& key, int defaultValue) {
    auto& e = Get()._entries;
    auto it = e.find(key);
    if (it == e.end() || !std::holds_alternative<int>(it->second)) return defaultValue;
    return std::get<int>(it->second);
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) {
    auto& e = Get()._entries;
    auto it = e.find(key);
    if (it == e.end() || !std::holds_alternative<float>(it->second)) return defaultValue;
    return std::get<float>(it->second);
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
    auto& e = Get()._entries;
    auto it = e.find(key);
    if (it == e.end() || !std::holds_alternative<std::string>(it->second)) return defaultValue;
    return std::get<std::string>(it->second);
}

void SettingsStore::SetInt(const std::string& key, int value) {
    auto& s = Get();
    s.Slot(key)->second = value;
    s._dirty = true;
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        // JSON has no infinity or NaN: written, it would come back as null and spoil the whole file.
        Log::Warning("Settings: \"" + key + "\" cannot hold " + std::to_string(value) + "; it keeps its value.");
        return;
    }
    auto& s = Get();
    s.Slot(key)->second = value;
    s._dirty = true;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    auto& s = Get();
    s.Slot(key)->second = value;
    s._dirty = true;
}

void SettingsStore::DeleteKey(const std::string& key) {
    auto& s = Get();
    auto it = s._entries.find(key);
    if (it == s._entries.end()) return;
    if (s._spares.size() < s._spares.capacity()) s._spares.push_back(s._entries.extract(it));
    else s._entries.erase(it);
    s._dirty = true;
}

void SettingsStore::DeleteAll() {
    auto& s = Get();
    s._entries.clear();
    s._dirty = true;
}

namespace {
// What a save keeps from the last one: the text it is written into, the writer, the file names and
// one string value to escape keys and strings through. The text is put together here in the layout
// of json::dump(1, ' ', false, replace) (which the store's files have always had) instead of from a
// document, so no save, not even the first one after a new key, costs the heap anything once the
// text has grown to the store's size.
struct SaveBuffers {
    std::string text;
    json stringValue = std::string();
    std::unique_ptr<nlohmann::detail::serializer<json>> writer;
    fs::AtomicFileNames names;
};

SaveBuffers& Buffers() {
    static SaveBuffers buffers;
    if (!buffers.writer) {
        buffers.writer = std::make_unique<nlohmann::detail::serializer<json>>(
            std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(buffers.text), ' ', json::error_handler_t::replace);
        buffers.text.reserve(1024);
        buffers.stringValue.get_ref<std::string&>().reserve(64);
    }
    return buffers;
}

void WriteString(SaveBuffers& b, const std::string& s) {
    b.stringValue.get_ref<std::string&>().assign(s);
    b.writer->dump(b.stringValue, false, false, 0);
}

void WriteValue(SaveBuffers& b, const std::variant<int, float, std::string>& value) {
    if (std::holds_alternative<int>(value)) b.writer->dump(json(std::get<int>(value)), false, false, 0);
    else if (std::holds_alternative<float>(value)) b.writer->dump(json(std::get<float>(value)), false, false, 0);
    else WriteString(b, std::get<std::string>(value));
}

const char* KindName(const std::variant<int, float, std::string>& value) {
    if (std::holds_alternative<int>(value)) return "int";
    if (std::holds_alternative<float>(value)) return "float";
    return "string";
}
}  // namespace

void SettingsStore::Write(std::string& text) const {
    SaveBuffers& b = Buffers();
    b.text.clear();
    b.text += "{\n \"entries\": ";
    if (_entries.empty()) {
        b.text += "{}";
    } else {
        b.text += "{\n";
        bool first = true;
        for (const auto& [key, value] : _entries) {
            if (!first) b.text += ",\n";
            first = false;
            b.text += "  ";
            WriteString(b, key);
            b.text += ": {\n   \"";
            b.text += KindName(value);
            b.text += "\": ";
            WriteValue(b, value);
            b.text += "\n  }";
        }
        b.text += "\n }";
    }
    b.text += ",\n \"version\": 1\n}";
    if (&text != &b.text) text.assign(b.text);
}

std::string SettingsStore::Text() const {
    std::string text;
    Write(text);
    return text;
}

std::map<std::string, SettingsStore::Value>::iterator SettingsStore::Slot(const std::string& key) {
    auto it = _entries.find(key);
    if (it != _entries.end()) return it;
    if (_spares.empty()) return _entries.emplace(key, Value{}).first;
    auto node = std::move(_spares.back());
    _spares.pop_back();
    node.key().assign(key);
    return _entries.insert(std::move(node)).position;
}

void SettingsStore::PrepareSaves() {
    Buffers().names = fs::AtomicFileNames(_path);
    // A new key takes one of these nodes instead of a new one from the heap. The game's own keys
    // are a handful, and a deleted key's node joins them.
    constexpr std::size_t kSpares = 16;
    _spares.reserve(kSpares);
    std::map<std::string, Value> made;
    while (_spares.size() < kSpares) {
        auto node = made.extract(made.emplace(std::to_string(_spares.size()), Value{}).first);
        node.key().reserve(31);
        _spares.push_back(std::move(node));
    }
}

bool SettingsStore::Save() {
    auto& s = Get();
    if (!s._dirty || s._path.empty()) return true;
    SaveBuffers& b = Buffers();
    s.Write(b.text);
    if (b.names.path != s._path) b.names = fs::AtomicFileNames(s._path);
    std::string error;
    if (!fs::WriteFileAtomic(b.names, b.text, &error)) {
        // Once per failing spell, not once per frame.
        if (!s._saveFailing) Log::Error("Settings could not be saved: " + error);
        s._saveFailing = true;
        return false;
    }
    s._saveFailing = false;
    s._dirty = false;
    return true;
}

}  // namespace engine
