#pragma once
// The persistent key-value settings store: ints, floats and strings by key, one kind per key.
// A missing key (or one of another kind) reads as 0 / 0.0 / "". Kept in the data folder as
// "settings.json" and written atomically at the end of every frame that changed it and on quit.
// A corrupt or truncated file (or a path that is no regular file) is reported, kept beside as
// "settings.json.corrupt" (".corrupt.2", ".corrupt.3", ... for later ones, so none replaces another)
// and replaced by an empty store. Numbers beyond an int or a float read as the nearest one; a
// non-finite float is never stored, so everything the store writes it can read back.
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/System.h"

namespace engine {

class SettingsStore : public System {
public:
    static SettingsStore& Get();

    // Static conveniences, as game code calls them.
    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes now if anything changed (the end of every frame and quitting call this).
    static bool Save();

    // Opens the store file of a data folder, replacing what is in memory.
    void Open(const std::string& dataFolder);
    // Forgets the file and every entry (tests).
    void Close();
    const std::string& filePath() const { return _path; }
    bool dirty() const { return _dirty; }
    // The file's text as the next save writes it.
    std::string Text() const;

    void EndOfFrame() override { Save(); }

private:
    using Value = std::variant<int, float, std::string>;
    std::map<std::string, Value>::iterator Slot(const std::string& key);
    // Everything a save and a new key need, made while the store opens rather than in a frame.
    void PrepareSaves();
    void Write(std::string& text) const;

    std::map<std::string, Value> _entries;
    std::vector<std::map<std::string, Value>::node_type> _spares;
    std::string _path;
    bool _dirty = false;
    bool _saveFailing = false;
};

}  // namespace engine
