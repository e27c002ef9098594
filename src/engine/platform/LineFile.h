#pragma once
// A file kept open for writing text as it happens (the log, the frame trace), through the engine's
// file layer so a platform with its own storage can supply it.
#include <cstdio>
#include <string>
#include <string_view>

namespace engine::fs {

class LineFile {
public:
    LineFile() = default;
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    ~LineFile();

    // Starts the file empty; false when it cannot be created.
    bool Open(const std::string& path);
    void Close();
    bool isOpen() const { return _file != nullptr; }
    // Buffered: the text reaches the file at the latest on Flush or Close.
    bool Write(std::string_view text);
    bool Flush();

private:
    std::FILE* _file = nullptr;
};

}  // namespace engine::fs
