#pragma once
// A file's bytes, read-only, for as long as they are needed (a font's outlines). Where the system
// maps files, the file is mapped rather than read: only the pages looked at come into memory, and
// they stay the file's, which the system may drop and read again, instead of the program's heap.
// Elsewhere (the browser) the file is read whole.
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

class MappedFile {
public:
    MappedFile() = default;
    // Bytes already in memory, held as they are.
    explicit MappedFile(std::string bytes) : _bytes(std::move(bytes)) {}
    // Only a regular file is opened (as fs::ReadFile); nothing when it cannot be.
    static std::optional<MappedFile> Open(const std::string& path);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const;
    std::size_t size() const { return _map ? _mapSize : _bytes.size(); }
    bool mapped() const { return _map != nullptr; }

private:
    void Unmap() noexcept;
    void* _map = nullptr;
    std::size_t _mapSize = 0;
    std::string _bytes;
};

}  // namespace engine
