#include "CountingAllocator.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<unsigned long long> gAllocations{0};
thread_local unsigned long long tAllocations = 0;

// Kept stacks live in memory taken with calloc when recording starts: recording one must not itself
// go through operator new, and a run that records nothing must not carry them.
constexpr int kStackDepth = 24;
constexpr int kKeptStacks = 16384;
struct Stack {
    void* frames[kStackDepth];
    int depth;
    unsigned long long size;
    long tag;
};
Stack* gStacks = nullptr;
int gKept = 0;
thread_local bool tRecording = false;
thread_local long tTag = 0;
thread_local bool tInside = false;  // the unwinder may allocate the first time it runs

void Remember(std::size_t size) {
    if (!tRecording || tInside || !gStacks || gKept >= kKeptStacks) return;
    tInside = true;
    Stack& s = gStacks[gKept++];
    s.depth = ::backtrace(s.frames, kStackDepth);
    s.size = size;
    s.tag = tTag;
    tInside = false;
}

void* Allocate(std::size_t size, std::size_t alignment) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
    Remember(size);
    if (size == 0) size = 1;
    void* p = alignment <= alignof(std::max_align_t) ? std::malloc(size) : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

namespace bench {
unsigned long long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
unsigned long long ThreadAllocationCount() { return tAllocations; }

void RecordAllocationStacks(bool on, long tag) {
    tTag = tag;
    if (on && !gStacks) gStacks = static_cast<Stack*>(std::calloc(kKeptStacks, sizeof(Stack)));
    if (on && !tRecording) {
        // Loads the unwinder now, outside any counted frame.
        void* warm[2];
        tInside = true;
        ::backtrace(warm, 2);
        tInside = false;
    }
    tRecording = on;
}

void WriteAllocationStacks(std::FILE* out) {
    std::fflush(out);
    for (int i = 0; i < gKept; ++i) {
        std::fprintf(out, "allocation %d (%ld): %llu bytes\n", i, gStacks[i].tag, gStacks[i].size);
        std::fflush(out);
        // Skips the frame of this file: operator new, with the counting and recording inlined into
        // it (skipping two dropped the function that allocated and named its caller instead).
        const int skip = gStacks[i].depth > 1 ? 1 : 0;
        ::backtrace_symbols_fd(gStacks[i].frames + skip, gStacks[i].depth - skip, ::fileno(out));
    }
    gKept = 0;
}
}  // namespace bench

// Every form goes to malloc and free; the count is all these add.
void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t align) { return Allocate(size, static_cast<std::size_t>(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return Allocate(size, static_cast<std::size_t>(align)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
