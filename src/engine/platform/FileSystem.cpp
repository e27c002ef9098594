/*
 * Wraps file reading, appending and replacement, path checks and a few process queries, mostly
 * over POSIX calls. Replacement runs in a fixed order: write and sync a temporary file, rename it
 * over the target, then sync the folder. Ordinary failures come back as false, an empty value or
 * zero.
 */
#include "engine/platform/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine::fs {

namespace {
// Leaves a partial file behind on failure; WriteFileAtomic removes it.
bool WriteAllAndSync(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t written = 0;
    // write may accept fewer bytes than asked, so each pass resumes after those taken: 10 bytes
    // accepted as 6 then 4 need two passes.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when the sync
    // failed.
    return ::close(fd) == 0 && synced;
}

void SyncFolder(const std::string& folder) {
    // The rename itself must reach the disk too.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}  // namespace

AtomicFileNames::AtomicFileNames(const std::string& path)
    : path(path), temporary(path + ".writing"), folder(std::filesystem::path(path).parent_path().string()) {}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error) {
    return WriteFileAtomic(AtomicFileNames(path), bytes, error);
}

// The data must be on disk before the rename; otherwise a crash could leave the final name on an
// incomplete file. Keeping the temporary name in the same folder lets rename replace the target in
// one step.
bool WriteFileAtomic(const AtomicFileNames& names, std::string_view bytes, std::string* error) {
    if (!WriteAllAndSync(names.temporary, bytes)) {
        if (error) *error = "cannot write " + names.temporary;
        std::remove(names.temporary.c_str());
        return false;
    }
    if (std::rename(names.temporary.c_str(), names.path.c_str()) != 0) {
        if (error) *error = "cannot replace " + names.path;
        std::remove(names.temporary.c_str());
        return false;
    }
    SyncFolder(names.folder);
    return true;
}

std::optional<std::string> ReadFile(const std::string& path) {
    if (!IsRegularFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool AppendFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0;
    // fclose runs first, so the handle is freed even after a short write or a failed flush.
    return std::fclose(f) == 0 && written && flushed;
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool CanCreate(const std::string& path) {
    if (std::filesystem::is_directory(path)) return false;
    // Must be asked before the open below, which creates a missing file and would make the answer
    // always true.
    const bool existed = Exists(path);
    // Without O_TRUNC an existing file keeps its contents, and O_NONBLOCK stops a FIFO with no
    // reader from hanging the open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return false;
    ::close(fd);
    if (!existed) std::remove(path.c_str());
    return true;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The result depends on whether the folder is there afterwards, so one that already existed
    // counts as success.
    return std::filesystem::is_directory(path, ec);
}

std::string DefaultDataFolder() {
#if defined(__EMSCRIPTEN__)
    return "/data";  // the page mounts IndexedDB here before the game starts
#else
    // A variable set to an empty string counts as unset and falls through to the next choice.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/powderdash";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/powderdash";
    return "data";
#endif
}

std::string ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::size_t ResidentBytes() {
    // statm counts pages: total program size, then the resident set.
    std::ifstream statm("/proc/self/statm");
    std::size_t sizePages = 0, residentPages = 0;
    if (!(statm >> sizePages >> residentPages)) return 0;
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    // For example, 2,560 resident pages of 4,096 bytes give 10,485,760 bytes.
    return pageBytes > 0 ? residentPages * static_cast<std::size_t>(pageBytes) : 0;
}

}  // namespace engine::fs
