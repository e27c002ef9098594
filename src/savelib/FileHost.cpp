/*
 * Implements the library's host with a folder, a settings file and lists in memory. Log lines and
 * bad-file reports are kept in order of arrival, so a tool or test can look at them afterwards.
 */
#include "savelib/FileHost.h"

#include <algorithm>
#include <cstdio>

namespace savelib {
namespace {

std::filesystem::path SettingsPathFor(const FileHost::Options& o) {
    return o.settingsFile.empty() ? o.dataFolder / "savelib-settings.json" : o.settingsFile;
}

}  // namespace

// The settings path is computed from options_, which must therefore stay declared before
// settings_.
FileHost::FileHost(Options options) : options_(std::move(options)), settings_(SettingsPathFor(options_)) {}

std::string FileHost::DataFolder() const {
    std::string folder = options_.dataFolder.string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void FileHost::Log(LogLevel level, std::string_view line) {
    lines_.push_back({level, std::string(line)});
    if (options_.echoToStderr) {
        const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
        // A string_view need not end in NUL, so its length is passed along.
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(line.size()), line.data());
    }
}

void FileHost::OnBadSaveFile(const BadSaveFile& report) {
    badFiles_.push_back(report);
    // Called after the report is stored, so the callback already finds it in BadFiles.
    if (options_.onBadSaveFile) options_.onBadSaveFile(report);
}

bool FileHost::Logged(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogEntry& e) { return e.text == text; });
}

}  // namespace savelib
