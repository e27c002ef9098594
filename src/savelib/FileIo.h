#pragma once
// File operations of the save-slot library. Writes never leave a partly written file under the
// target name: the bytes go to a sibling temporary file, are flushed to the device, and the
// temporary file is renamed over the target (then the folder entry is flushed as well).
// The only place in the library that talks to the operating system below std::filesystem.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace savelib {

class FileIo {
public:
    static bool Exists(const std::filesystem::path& path);
    static std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& path, std::string* error);
    static bool WriteAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* error);
    // Copies `from` to `to` with the same guarantee as WriteAtomic, replacing `to`.
    static bool CopyAtomic(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);
    // Renames `from` over `to` in one step (an existing `to` is replaced, never first removed).
    static bool Replace(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);
    // The sibling temporary file that WriteAtomic writes before the rename.
    static std::filesystem::path PendingPath(const std::filesystem::path& path);

    // Fault injection for crash tests: called from the writing thread after each chunk of a
    // pending file has been written, with the pending path and the bytes written so far. Unset
    // in programs; a test process sets it once, before any write.
    using WriteObserver = void (*)(const std::filesystem::path& pending, std::size_t written, std::size_t total);
    static void SetWriteObserver(WriteObserver observer);
};

}  // namespace savelib
