#pragma once
// A host made of files, for tools and tests: the data folder is a folder, the settings store is a
// JsonSettingsFile (by default "savelib-settings.json" in the data folder), log lines go to
// standard error and are kept, and the default key and IV are given when it is made.

#include "savelib/Host.h"
#include "savelib/JsonSettingsFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace savelib {

class FileHost : public Host {
public:
    struct Options {
        std::filesystem::path dataFolder;
        std::filesystem::path settingsFile;  // empty: dataFolder / "savelib-settings.json"
        AESKIVPair defaultKeyIv;
        bool echoToStderr = true;
        std::function<void(const BadSaveFile&)> onBadSaveFile;
    };
    struct LogEntry {
        LogLevel level;
        std::string text;
    };

    explicit FileHost(Options options);

    std::string DataFolder() const override;
    void Log(LogLevel level, std::string_view line) override;
    SettingsPort& Settings() override { return settings_; }
    AESKIVPair DefaultKeyIv() const override { return options_.defaultKeyIv; }
    void OnBadSaveFile(const BadSaveFile& report) override;

    JsonSettingsFile& SettingsFile() { return settings_; }
    const std::vector<LogEntry>& Lines() const { return lines_; }
    void ClearLines() { lines_.clear(); }
    bool Logged(std::string_view text) const;
    const std::vector<BadSaveFile>& BadFiles() const { return badFiles_; }

private:
    Options options_;
    JsonSettingsFile settings_;
    std::vector<LogEntry> lines_;
    std::vector<BadSaveFile> badFiles_;
};

}  // namespace savelib
