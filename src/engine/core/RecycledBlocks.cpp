#include "engine/core/RecycledBlocks.h"

#include <algorithm>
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
// Blocks of each class handed out and not given back on this thread, and those kept on its list.
// A block given back on another thread counts there, so a count may run below zero.
thread_local std::array<long, kClasses> tInUse{};
thread_local std::array<long, kClasses> tKept{};

std::size_t ClassOf(std::size_t size) {
    if (size <= B::kSmallest) return size == 0 ? 0 : (size - 1) / B::kSmallGranule;
    return kSmallClasses + (size - B::kSmallest - 1) / B::kGranule;
}

std::size_t BlockSize(std::size_t c) {
    return c < kSmallClasses ? (c + 1) * B::kSmallGranule : B::kSmallest + (c - kSmallClasses + 1) * B::kGranule;
}

// count new blocks from the heap onto class c's list.
void KeepMore(std::size_t c, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) tFree[c] = new (::operator new(BlockSize(c))) FreeBlock{tFree[c]};
    tKept[c] += static_cast<long>(count);
}

}  // namespace

void* RecycledBlocks::Allocate(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    ++tInUse[c];
    if (FreeBlock* b = tFree[c]) {
        tFree[c] = b->next;
        --tKept[c];
        return b;
    }
    return ::operator new(BlockSize(c));
}

void RecycledBlocks::KeepSpares(std::size_t fractionOfInUse, std::size_t atLeast) {
    for (std::size_t c = 0; c < kClasses; ++c) {
        const long inUse = std::max(tInUse[c], 0L);
        // Only classes the scene uses at all: the others are never asked for in its frames.
        if (inUse == 0) continue;
        const long wanted = std::max(inUse / static_cast<long>(fractionOfInUse), static_cast<long>(atLeast));
        if (tKept[c] < wanted) KeepMore(c, static_cast<std::size_t>(wanted - tKept[c]));
    }
}

void RecycledBlocks::KeepSpare(std::size_t size, std::size_t count) {
    if (size == 0 || size > kLargest) return;
    KeepMore(ClassOf(size), count);
}

std::size_t RecycledBlocks::KeptBytes() noexcept {
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < kClasses; ++c) bytes += static_cast<std::size_t>(std::max(tKept[c], 0L)) * BlockSize(c);
    return bytes;
}

void RecycledBlocks::ReleaseKept() noexcept {
    for (FreeBlock*& head : tFree) {
        while (FreeBlock* b = head) {
            head = b->next;
            ::operator delete(b);
        }
    }
    tKept.fill(0);
}

void RecycledBlocks::Release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    --tInUse[c];
    ++tKept[c];
    tFree[c] = new (block) FreeBlock{tFree[c]};
}

}  // namespace engine
