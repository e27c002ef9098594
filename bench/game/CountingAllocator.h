#pragma once
// Replaces the global operator new of the program it is linked into with one that counts: a frame
// benchmark reads the count before and after the code it measures.
namespace bench {

// Heap allocations (operator new, every form) made by the process so far.
unsigned long long AllocationCount();

}  // namespace bench
