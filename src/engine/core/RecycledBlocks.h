#pragma once
// Memory for small objects that come and go every few frames (routine frames and their entries,
// scene objects, components and their lists): a freed block is kept on its size class's list and
// handed out again, so a steady game allocates nothing from the heap for them. Classes are
// kSmallGranule bytes apart up to kSmallest, kGranule bytes apart above it (a scene holds tens of
// thousands of small blocks: a coarse class would waste megabytes). Blocks of more than kLargest
// bytes go to the heap each time.
// Lists are per thread; a block freed on another thread than it came from just joins that thread's
// lists. Kept blocks are never given back (their number is the peak in use, or the spares kept for a
// new scene) until ReleaseKept.
#include <cstddef>
#include <vector>

namespace engine {

class RecycledBlocks {
public:
    static constexpr std::size_t kSmallGranule = 16;
    static constexpr std::size_t kSmallest = 1024;
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kLargest = 4096;

    // Aligned for any ordinary type; never null (throws std::bad_alloc like operator new).
    static void* Allocate(std::size_t size);
    // size: the one asked for at Allocate.
    static void Release(void* block, std::size_t size) noexcept;
    // Gives every block the calling thread keeps back to the heap: after a scene is unloaded, so
    // its objects' memory can go back to the system instead of waiting for a scene as large.
    static void ReleaseKept() noexcept;
    // Fills the calling thread's lists up front, so that the frames of a scene that has just begun
    // find blocks kept for the objects they create (a pickup's effect, a power-up's) instead of
    // taking them from the heap as their number reaches a new peak: for every class in use, at least
    // atLeast kept blocks and at least one for every fractionOfInUse in use.
    static void KeepSpares(std::size_t fractionOfInUse, std::size_t atLeast);
    // What the calling thread's lists hold.
    static std::size_t KeptBytes() noexcept;
};

// A standard allocator on the recycled blocks, for the containers of objects that come and go
// (an object's components and children, the tables of a copy).
template <typename T>
struct RecycledAllocator {
    using value_type = T;
    RecycledAllocator() noexcept = default;
    template <typename U> RecycledAllocator(const RecycledAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(RecycledBlocks::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RecycledBlocks::Release(p, n * sizeof(T)); }
    template <typename U> bool operator==(const RecycledAllocator<U>&) const noexcept { return true; }
};

template <typename T> using RecycledVector = std::vector<T, RecycledAllocator<T>>;

}  // namespace engine
