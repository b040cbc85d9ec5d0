#pragma once

#include <cstddef>

// Counts the bytes the C heap hands out (what malloc_usable_size reports for each block), for
// the memory benchmarks: this program replaces malloc and its kin with wrappers around the C
// library's own, which count only between Start and Stop, so that the timed benchmarks pay
// nothing for it. Thread-safe; the driver's threads allocate too.
//
// Live() is right up to a constant: a block made before Start and freed after it lowers it.
// Differences between two readings within one Start and Stop are the heap's own.
namespace HeapCounter {

void Start();
void Stop();
// Signed: blocks made while not counting may be freed while counting.
long long Live();
// The highest Live() since the last ResetPeak.
long long Peak();
void ResetPeak();

}  // namespace HeapCounter
