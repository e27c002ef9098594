#pragma once
// The file the frame trace goes to (--trace). Each line reaches the file at once, so a reader (a
// browser test, a crashed run's post-mortem) sees every frame.
#include <string>

namespace engine {

class TraceFile {
public:
    static bool Open(const std::string& path);
    static void Close();
    static bool isOpen();
    // Writes one line (without its newline) when the file is open.
    static void WriteLine(const std::string& line);
};

}  // namespace engine
