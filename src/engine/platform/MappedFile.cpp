/*
 * Gives one read-only view of a file's bytes, held either as a memory mapping or as a string. Open
 * tries the mapping first and falls back to reading; data() and size() choose the holder by
 * whether _map is null. The object owns its mapping, so a move hands it over and destruction
 * releases it.
 */
#include "engine/platform/MappedFile.h"

#include <utility>

#include "engine/platform/FileSystem.h"

#if !defined(__EMSCRIPTEN__) && __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define PD_MAPS_FILES 1
#endif

namespace engine {

std::optional<MappedFile> MappedFile::Open(const std::string& path) {
    if (!fs::IsRegularFile(path)) return std::nullopt;
#ifdef PD_MAPS_FILES
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // mmap refuses a length of zero, so an empty file goes on to the plain read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // The mapping outlives the descriptor, which can therefore be closed at once.
        void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (map != MAP_FAILED) {
            MappedFile file;
            file._map = map;
            file._mapSize = static_cast<std::size_t>(st.st_size);
            return file;
        }
    } else {
        ::close(fd);
    }
#endif
    // An empty file, or one the system would not map: read as usual.
    std::optional<std::string> bytes = fs::ReadFile(path);
    if (!bytes) return std::nullopt;
    return MappedFile(std::move(*bytes));
}

MappedFile::~MappedFile() { Unmap(); }

void MappedFile::Unmap() noexcept {
#ifdef PD_MAPS_FILES
    if (_map) ::munmap(_map, _mapSize);
#endif
    _map = nullptr;
    _mapSize = 0;
}

// The source is left with a null map, so the pages are unmapped once.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : _map(std::exchange(other._map, nullptr)), _mapSize(std::exchange(other._mapSize, 0)), _bytes(std::move(other._bytes)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The old mapping goes first, or overwriting _map would leak it.
        Unmap();
        _map = std::exchange(other._map, nullptr);
        _mapSize = std::exchange(other._mapSize, 0);
        _bytes = std::move(other._bytes);
    }
    return *this;
}

const unsigned char* MappedFile::data() const {
    return static_cast<const unsigned char*>(_map ? _map : static_cast<const void*>(_bytes.data()));
}

}  // namespace engine
