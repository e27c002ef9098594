#pragma once
// The debug log: information, warnings, errors and exceptions. Every line goes to standard error,
// to the log file in the data folder once one is opened, and to an in-memory capture that tests and
// the frame trace read.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    // A view, so that a line put together in a buffer of the caller's costs the heap nothing.
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Exception(std::string_view text) { Write(LogLevel::Exception, text); }
    static void Write(LogLevel level, std::string_view text);
    // A line in two parts ("Slowdown begins: " and an object's name), joined on the stack.
    static void Info(std::string_view first, std::string_view second) { Write(LogLevel::Info, first, second); }
    static void Write(LogLevel level, std::string_view first, std::string_view second);
    // A maintainer's line: only to the log file (flushed at once), never to standard error, the
    // capture or the frame trace, so it may carry what differs from machine to machine (timings).
    static void Debug(const std::string& text);

    // Lines written since the capture was last cleared (tests read these).
    static const std::vector<LogEntry>& Captured();
    static void ClearCapture();
    static bool Contains(const std::string& text);
    // On from the start, for tests. The program turns it off: nothing in it reads the capture, and
    // every line of a long run would only pile up there.
    static void SetCapture(bool on);
    // Lines written during the current frame; the trace takes them and the engine clears them.
    static std::vector<LogEntry> TakeFrameLines();
    static void ClearFrameLines();

    static void OpenFile(const std::string& path);
    static void CloseFile();
    // Information lines are not echoed to standard error when quiet (long headless runs).
    static void SetQuiet(bool quiet);
    static void SetEchoToStderr(bool echo);
};

}  // namespace engine
