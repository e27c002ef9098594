#pragma once
// Replaces the global operator new of the program it is linked into with one that counts: a frame
// benchmark reads the count before and after the code it measures.
#include <cstdio>

namespace bench {

// Heap allocations (operator new, every form) made by the process so far.
unsigned long long AllocationCount();
// Those made by the calling thread so far: a frame's own, without what workers beside it (music
// rendering, the audio thread) allocate meanwhile.
unsigned long long ThreadAllocationCount();

// While on, every allocation of the calling thread also keeps its call stack (up to a fixed number
// of stacks; the rest are only counted), so a benchmark can say where a frame's allocations come
// from. Off by default. tag: kept with each stack (a frame number).
void RecordAllocationStacks(bool on, long tag = 0);
// Writes the kept stacks, one block per allocation, its frames as the unwinder names them
// (binary(+offset) for code without exported symbols: addr2line -f -C -e BINARY OFFSET names them),
// and forgets them.
void WriteAllocationStacks(std::FILE* out);

}  // namespace bench
