#include "engine/core/RecycledBlocks.h"

#include <array>
#include <new>

namespace engine {

namespace {

struct FreeBlock {
    FreeBlock* next;
};

using B = RecycledBlocks;
constexpr std::size_t kSmallClasses = B::kSmallest / B::kSmallGranule;
constexpr std::size_t kClasses = kSmallClasses + (B::kLargest - B::kSmallest) / B::kGranule;

thread_local std::array<FreeBlock*, kClasses> tFree{};

std::size_t ClassOf(std::size_t size) {
    if (size <= B::kSmallest) return size == 0 ? 0 : (size - 1) / B::kSmallGranule;
    return kSmallClasses + (size - B::kSmallest - 1) / B::kGranule;
}

std::size_t BlockSize(std::size_t c) {
    return c < kSmallClasses ? (c + 1) * B::kSmallGranule : B::kSmallest + (c - kSmallClasses + 1) * B::kGranule;
}

}  // namespace

void* RecycledBlocks::Allocate(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* b = tFree[c]) {
        tFree[c] = b->next;
        return b;
    }
    return ::operator new(BlockSize(c));
}

void RecycledBlocks::ReleaseKept() noexcept {
    for (FreeBlock*& head : tFree) {
        while (FreeBlock* b = head) {
            head = b->next;
            ::operator delete(b);
        }
    }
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
