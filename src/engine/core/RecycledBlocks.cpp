#include "engine/core/RecycledBlocks.h"

#include <array>
#include <new>

namespace engine {

namespace {

struct FreeBlock {
    FreeBlock* next;
};

constexpr std::size_t kClasses = RecycledBlocks::kLargest / RecycledBlocks::kGranule;

thread_local std::array<FreeBlock*, kClasses> tFree{};

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / RecycledBlocks::kGranule; }

}  // namespace

void* RecycledBlocks::Allocate(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* b = tFree[c]) {
        tFree[c] = b->next;
        return b;
    }
    return ::operator new((c + 1) * kGranule);
}

void RecycledBlocks::Release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    tFree[c] = new (block) FreeBlock{tFree[c]};
}

}  // namespace engine
