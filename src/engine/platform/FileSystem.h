#pragma once
// The few file operations the engine needs beyond the standard library, with their durability rules.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::fs {

// Writes bytes to a temporary file beside path, flushes it to the disk, then renames it over path,
// so a crash leaves either the old or the new complete file.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);
// The names WriteFileAtomic works out from a path, kept by a file written again and again (the
// settings), so a write builds no name.
struct AtomicFileNames {
    AtomicFileNames() = default;
    explicit AtomicFileNames(const std::string& path);
    std::string path, temporary, folder;
};
bool WriteFileAtomic(const AtomicFileNames& names, std::string_view bytes, std::string* error = nullptr);
// Only a regular file is read: a FIFO or device would block or never end.
std::optional<std::string> ReadFile(const std::string& path);
// Adds bytes at the end of path (creating it), flushed before returning.
bool AppendFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
bool IsRegularFile(const std::string& path);
// Whether a file can be created (or appended to) at path; leaves no new file behind.
bool CanCreate(const std::string& path);
bool CreateDirectories(const std::string& path);
// The per-user data folder: $XDG_DATA_HOME/powderdash, else ~/.local/share/powderdash, else ./data;
// in a browser, /data (IndexedDB).
std::string DefaultDataFolder();
// The folder of the running executable ("" when unknown).
std::string ExecutableFolder();
// The process's resident memory in bytes, for long-run checks and benchmarks (0 where the platform
// does not tell).
std::size_t ResidentBytes();

}  // namespace engine::fs
