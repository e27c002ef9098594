// Blocks kept for reuse: a freed block comes back for the next request of its size class, in
// last-freed-first order, sizes never overlap a smaller class, and large blocks are not kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/RecycledBlocks.h"

namespace {

using engine::RecycledBlocks;

TEST(RecycledBlocks, AFreedBlockServesTheNextRequestOfItsClassOnly) {
    struct Case {
        std::size_t first, second;
        bool reused;
    };
    const Case cases[] = {
        {40, 40, true},     // the same size
        {1, 16, true},      // the same 16-byte class
        {33, 48, true},     // the same 48-byte class
        {16, 17, false},    // a larger class is not served from a smaller one
        {200, 100, false},  // nor a smaller one from a larger
        {1025, 1088, true},   // above the small classes: the same 64-byte class
        {1024, 1025, false},  // the last small class and the first large one are apart
        {1088, 1089, false},
    };
    for (const Case& c : cases) {
        void* a = RecycledBlocks::Allocate(c.first);
        std::memset(a, 0xAB, c.first);  // the whole size asked for is usable
        RecycledBlocks::Release(a, c.first);
        void* b = RecycledBlocks::Allocate(c.second);
        std::memset(b, 0xCD, c.second);
        EXPECT_EQ(a == b, c.reused) << c.first << " then " << c.second;
        RecycledBlocks::Release(b, c.second);
        if (!c.reused) {  // empty the first size's list again for the next case
            void* again = RecycledBlocks::Allocate(c.first);
            EXPECT_EQ(again, a);
            ::operator delete(again);
        } else {
            ::operator delete(RecycledBlocks::Allocate(c.second));
        }
    }
}

TEST(RecycledBlocks, ManyBlocksComeBackLastFreedFirstAndAligned) {
    std::vector<void*> blocks;
    for (int i = 0; i < 50; ++i) {
        blocks.push_back(RecycledBlocks::Allocate(300));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % alignof(std::max_align_t), 0u);
    }
    for (void* b : blocks) RecycledBlocks::Release(b, 300);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) EXPECT_EQ(RecycledBlocks::Allocate(300), *it);
    for (void* b : blocks) RecycledBlocks::Release(b, 300);
}

TEST(RecycledBlocks, LargeBlocksAndNullAreHandledWithoutKeeping) {
    const std::size_t large = RecycledBlocks::kLargest + 1;
    void* a = RecycledBlocks::Allocate(large);
    std::memset(a, 1, large);
    RecycledBlocks::Release(a, large);  // back to the heap: nothing to check but that it is sound
    RecycledBlocks::Release(nullptr, 64);
    void* b = RecycledBlocks::Allocate(RecycledBlocks::kLargest);  // the largest kept class
    RecycledBlocks::Release(b, RecycledBlocks::kLargest);
    EXPECT_EQ(RecycledBlocks::Allocate(RecycledBlocks::kLargest), b);
    RecycledBlocks::Release(b, RecycledBlocks::kLargest);
}

TEST(RecycledBlocks, KeptBlocksGoBackToTheHeapOnRequest) {
    void* a = RecycledBlocks::Allocate(100);
    RecycledBlocks::Release(a, 100);
    RecycledBlocks::ReleaseKept();
    // Nothing is kept now: the next block is a new one from the heap, and it is kept in turn.
    void* b = RecycledBlocks::Allocate(100);
    std::memset(b, 0xEF, 100);
    RecycledBlocks::Release(b, 100);
    EXPECT_EQ(RecycledBlocks::Allocate(100), b);
    RecycledBlocks::Release(b, 100);
}

// Spares made up front serve the next requests of the classes in use without the heap; classes
// nobody uses get none, and asking again tops up rather than doubles.
TEST(RecycledBlocks, SparesAreKeptForTheClassesInUseOnly) {
    RecycledBlocks::ReleaseKept();
    std::vector<void*> held;
    for (int i = 0; i < 400; ++i) held.push_back(RecycledBlocks::Allocate(500));
    RecycledBlocks::KeepSpares(8, 16);
    const std::size_t kept = RecycledBlocks::KeptBytes();
    EXPECT_GE(kept, 50u * 512u);  // one for every eight of the 400 in use
    RecycledBlocks::KeepSpares(8, 16);
    EXPECT_EQ(RecycledBlocks::KeptBytes(), kept);
    for (int i = 0; i < 50; ++i) held.push_back(RecycledBlocks::Allocate(500));
    EXPECT_EQ(RecycledBlocks::KeptBytes(), kept - 50u * 512u);
    void* unused = RecycledBlocks::Allocate(3000);  // no spares in a class not in use
    EXPECT_EQ(RecycledBlocks::KeptBytes(), kept - 50u * 512u);
    RecycledBlocks::Release(unused, 3000);
    for (void* b : held) RecycledBlocks::Release(b, 500);
    RecycledBlocks::ReleaseKept();
    EXPECT_EQ(RecycledBlocks::KeptBytes(), 0u);
}

}  // namespace
