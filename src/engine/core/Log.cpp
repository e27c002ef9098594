#include "engine/core/Log.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/platform/LineFile.h"

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;  // the save library's worker thread may log
    std::vector<LogEntry> captured;
    // The frame's lines, the first frameUsed of them: a cleared frame keeps its entries and their
    // text's room, so that the next frame's lines are written into them instead of new strings.
    std::vector<LogEntry> frame;
    std::size_t frameUsed = 0;
    bool frameRoomMade = false;
    bool capture = true;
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

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.capture) {
        if (s.captured.size() >= kCaptureLimit) s.captured.erase(s.captured.begin(), s.captured.begin() + kCaptureLimit / 2);
        s.captured.push_back({level, std::string(text)});
    }
    if (s.frameUsed == s.frame.size()) {
        s.frame.push_back({level, std::string(text)});
    } else {
        s.frame[s.frameUsed].level = level;
        s.frame[s.frameUsed].text.assign(text);
    }
    ++s.frameUsed;
    if (s.echo && !(s.quiet && level == LogLevel::Info)) std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    if (s.file.isOpen()) {
        // In pieces: a line built first would cost the heap for every line longer than a few letters.
        s.file.Write("[");
        s.file.Write(LogLevelName(level));
        s.file.Write("] ");
        s.file.Write(text);
        s.file.Write("\n");
    }
}

void Log::Write(LogLevel level, std::string_view first, std::string_view second) {
    char line[256];
    if (first.size() + second.size() > sizeof line) {
        Write(level, std::string(first) + std::string(second));
        return;
    }
    std::memcpy(line, first.data(), first.size());
    std::memcpy(line + first.size(), second.data(), second.size());
    Write(level, std::string_view(line, first.size() + second.size()));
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
    s.frameUsed = 0;
}

bool Log::Contains(const std::string& text) {
    for (const auto& e : State().captured)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

std::vector<LogEntry> Log::TakeFrameLines() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<LogEntry> out(s.frame.begin(), s.frame.begin() + static_cast<std::ptrdiff_t>(s.frameUsed));
    s.frameUsed = 0;
    return out;
}

void Log::ClearFrameLines() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.frameRoomMade) {
        // Room for a busy frame's lines from the start, also in entries that lines written before
        // the first frame made only as long as they were.
        s.frameRoomMade = true;
        if (s.frame.size() < 16) s.frame.resize(16);
        for (LogEntry& e : s.frame) e.text.reserve(127);
    }
    s.frameUsed = 0;
}

void Log::SetCapture(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.capture = on;
    if (!on) {
        s.captured.clear();
        s.captured.shrink_to_fit();
    }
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
