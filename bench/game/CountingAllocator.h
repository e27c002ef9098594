#pragma once
// Replaces the global operator new of the program it is linked into with one that counts: a frame
// benchmark reads the count before and after the code it measures.
namespace bench {

// Heap allocations (operator new, every form) made by the process so far.
unsigned long long AllocationCount();
// Those made by the calling thread so far: a frame's own, without what workers beside it (music
// rendering, the audio thread) allocate meanwhile.
unsigned long long ThreadAllocationCount();

}  // namespace bench
