#include "engine/prefs/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace engine {

using json = nlohmann::json;

namespace {
constexpr const char* kFileName = "settings.json";
}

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
    auto text = fs::ReadFile(_path);
    if (!text) return;
    try {
        const json doc = json::parse(*text);
        if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object()) throw std::runtime_error("no \"entries\" object");
        for (auto it = doc["entries"].begin(); it != doc["entries"].end(); ++it) {
            const json& e = it.value();
            if (!e.is_object() || e.size() != 1) throw std::runtime_error("entry \"" + it.key() + "\" is not {kind: value}");
            if (e.contains("int") && e["int"].is_number_integer()) _entries[it.key()] = e["int"].get<int>();
            else if (e.contains("float") && e["float"].is_number()) _entries[it.key()] = e["float"].get<float>();
            else if (e.contains("string") && e["string"].is_string()) _entries[it.key()] = e["string"].get<std::string>();
            else throw std::runtime_error("entry \"" + it.key() + "\" has an unknown kind");
        }
    } catch (const std::exception& e) {
        _entries.clear();
        const std::string kept = _path + ".corrupt";
        std::remove(kept.c_str());
        std::rename(_path.c_str(), kept.c_str());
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
    s._entries[key] = value;
    s._dirty = true;
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    auto& s = Get();
    s._entries[key] = value;
    s._dirty = true;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    auto& s = Get();
    s._entries[key] = value;
    s._dirty = true;
}

void SettingsStore::DeleteKey(const std::string& key) {
    auto& s = Get();
    if (s._entries.erase(key)) s._dirty = true;
}

void SettingsStore::DeleteAll() {
    auto& s = Get();
    s._entries.clear();
    s._dirty = true;
}

bool SettingsStore::Save() {
    auto& s = Get();
    if (!s._dirty || s._path.empty()) return true;
    json entries = json::object();
    for (const auto& [key, value] : s._entries) {
        if (std::holds_alternative<int>(value)) entries[key] = {{"int", std::get<int>(value)}};
        else if (std::holds_alternative<float>(value)) entries[key] = {{"float", std::get<float>(value)}};
        else entries[key] = {{"string", std::get<std::string>(value)}};
    }
    const json doc = {{"version", 1}, {"entries", entries}};
    std::string error;
    if (!fs::WriteFileAtomic(s._path, doc.dump(1), &error)) {
        Log::Error("Settings could not be saved: " + error);
        return false;
    }
    s._dirty = false;
    return true;
}

}  // namespace engine
