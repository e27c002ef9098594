#pragma once
// A settings store kept in one small JSON object file: numbers are ints, strings are strings, one
// kind per key. Flush writes the file atomically and durably when anything changed.

#include "savelib/Host.h"

#include <filesystem>
#include <memory>
#include <string>

namespace savelib {

class JsonSettingsFile final : public SettingsPort {
public:
    // Reads the file if it exists; a missing file is an empty store. `loadError` receives a
    // message when the file exists but is not such an object (the store then starts empty and
    // the file is replaced by the next flush).
    explicit JsonSettingsFile(std::filesystem::path path, std::string* loadError = nullptr);
    ~JsonSettingsFile() override;
    JsonSettingsFile(const JsonSettingsFile&) = delete;
    JsonSettingsFile& operator=(const JsonSettingsFile&) = delete;

    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const override;
    void SetString(const std::string& key, const std::string& value) override;
    bool Flush() override;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    // The file's object; its JSON type stays inside the library.
    struct Values;
    std::unique_ptr<Values> values_;
    bool dirty_ = false;
};

}  // namespace savelib
