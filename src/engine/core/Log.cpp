#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

#include "engine/platform/LineFile.h"

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;  // the save library's worker thread may log
    std::vector<LogEntry> captured;
    std::vector<LogEntry> frame;
    fs::LineFile file;
    bool quiet = false;
    bool echo = true;
};
LogState& State() {
    static LogState state;
    return state;
}
constexpr std::size_t kCaptureLimit = 100000;  // a long run must not grow without bound
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "info";
}

void Log::Write(LogLevel level, const std::string& text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.captured.size() >= kCaptureLimit) s.captured.erase(s.captured.begin(), s.captured.begin() + kCaptureLimit / 2);
    s.captured.push_back({level, text});
    s.frame.push_back({level, text});
    if (s.echo && !(s.quiet && level == LogLevel::Info)) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), text.c_str());
    if (s.file.isOpen()) {
        // In pieces: a line built first would cost the heap for every line longer than a few letters.
        s.file.Write("[");
        s.file.Write(LogLevelName(level));
        s.file.Write("] ");
        s.file.Write(text);
        s.file.Write("\n");
    }
}

void Log::Debug(const std::string& text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.file.isOpen()) return;
    s.file.Write("[debug] " + text + '\n');
    s.file.Flush();
}

const std::vector<LogEntry>& Log::Captured() { return State().captured; }

void Log::ClearCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captured.clear();
    s.frame.clear();
}

bool Log::Contains(const std::string& text) {
    for (const auto& e : State().captured)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

std::vector<LogEntry> Log::TakeFrameLines() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<LogEntry> out;
    out.swap(s.frame);
    return out;
}

void Log::ClearFrameLines() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.frame.clear();
}

void Log::OpenFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.Open(path);
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.Close();
}

void Log::SetQuiet(bool quiet) { State().quiet = quiet; }
void Log::SetEchoToStderr(bool echo) { State().echo = echo; }

}  // namespace engine
