/*
 * Reads whole files and replaces them in one step. WriteAtomic fills a pending file, syncs and
 * closes it, then hands it to Replace for the rename; CopyAtomic is a Read followed by a
 * WriteAtomic. When one of these fails, the caller gets false or nullopt, and a message if it
 * passed an error string. The pending name is fixed for each target, so two writers of the same
 * path must not run at once.
 */
#include "savelib/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace savelib {
namespace fs = std::filesystem;
namespace {

FileIo::WriteObserver gObserver = nullptr;

// Chunks small enough that a save file of a few entries is still written in several steps.
constexpr std::size_t kChunk = 4096;

// Returns false so that a caller can report and fail in one statement.
bool SetError(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string Describe(const std::string& what, const fs::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

#if defined(_WIN32)
bool SyncFile(std::FILE* f) { return _commit(_fileno(f)) == 0; }
void SyncFolder(const fs::path&) {}  // folder entries are durable with the rename on NTFS
#else
bool SyncFile(std::FILE* f) { return ::fsync(::fileno(f)) == 0; }
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder. Failures are
    // ignored here, as the rename has already happened.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

}  // namespace

bool FileIo::Exists(const fs::path& path) {
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as absent, and
    // so does a folder.
    return fs::is_regular_file(path, ec);
}

void FileIo::SetWriteObserver(WriteObserver observer) { gObserver = observer; }

fs::path FileIo::PendingPath(const fs::path& path) {
    fs::path p = path;
    // Appends to the full name, so "slot.dat" becomes "slot.dat.writing". Staying in the target's
    // folder keeps the later rename within one file system.
    p += ".writing";
    return p;
}

std::optional<std::vector<std::uint8_t>> FileIo::Read(const fs::path& path, std::string* error) {
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    if (f == nullptr) {
        SetError(error, Describe("cannot open", path, errno));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; only ferror, asked before the close, tells
    // them apart.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        SetError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return bytes;
}

bool FileIo::WriteAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
    const fs::path pending = PendingPath(path);
    std::FILE* f = std::fopen(pending.string().c_str(), "wb");
    if (f == nullptr) return SetError(error, Describe("cannot create", pending, errno));
    // An empty span may carry a null pointer, which fwrite must never receive.
    bool ok = true;
    // 10000 bytes go out as 4096, 4096 and 1808; an empty span skips the loop and produces an
    // empty file.
    for (std::size_t at = 0; ok && at < bytes.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, bytes.size() - at);
        ok = std::fwrite(bytes.data() + at, 1, n, f) == n;
        if (ok && gObserver != nullptr) {
            // Empties the stream's buffer first, so the observer finds the reported bytes in the
            // file.
            std::fflush(f);
            gObserver(pending, at + n, bytes.size());
        }
    }
    // The calls stand left of && so that flush, sync and close all run even after a failed write.
    // The flush comes first because a sync covers only what has left the stream's buffer.
    ok = std::fflush(f) == 0 && ok;
    ok = SyncFile(f) && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::error_code ec;
        // The target has not been touched yet, so its earlier content survives a failed write.
        fs::remove(pending, ec);
        return SetError(error, "cannot write " + pending.string());
    }
    return Replace(pending, path, error);
}

bool FileIo::CopyAtomic(const fs::path& from, const fs::path& to, std::string* error) {
    auto bytes = Read(from, error);
    // A failed read stops here and leaves `to` as it was.
    return bytes && WriteAtomic(to, *bytes, error);
}

bool FileIo::Replace(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return SetError(error, "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message());
    SyncFolder(to.parent_path());
    return true;
}

}  // namespace savelib
