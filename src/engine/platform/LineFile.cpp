/*
 * Wraps one C stdio handle whose null value means closed, so writing or flushing without an open
 * file just returns false.
 */
#include "engine/platform/LineFile.h"

namespace engine::fs {

LineFile::~LineFile() { Close(); }

bool LineFile::Open(const std::string& path) {
    Close();
    _file = std::fopen(path.c_str(), "w");
    return _file != nullptr;
}

void LineFile::Close() {
    if (_file) std::fclose(_file);
    _file = nullptr;
}

bool LineFile::Write(std::string_view text) {
    // A short write counts as failure; empty text on an open file succeeds.
    return _file && std::fwrite(text.data(), 1, text.size(), _file) == text.size();
}

bool LineFile::Flush() { return _file && std::fflush(_file) == 0; }

}  // namespace engine::fs
