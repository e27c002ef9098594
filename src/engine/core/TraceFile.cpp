/*
 * Keeps one file for the whole process, made on first use; each line gets its newline and a flush,
 * and lines written while the file is closed are dropped.
 */
#include "engine/core/TraceFile.h"

#include "engine/platform/LineFile.h"

namespace engine {

namespace {
fs::LineFile& TraceLines() {
    static fs::LineFile file;
    return file;
}
}  // namespace

bool TraceFile::Open(const std::string& path) { return TraceLines().Open(path); }
void TraceFile::Close() { TraceLines().Close(); }
bool TraceFile::isOpen() { return TraceLines().isOpen(); }

void TraceFile::WriteLine(const std::string& line) {
    if (!TraceLines().isOpen()) return;
    TraceLines().Write(line + '\n');
    TraceLines().Flush();
}

}  // namespace engine
