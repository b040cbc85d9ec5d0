#pragma once

#include <cstddef>

// Counts the bytes the C heap hands out (what malloc_usable_size reports for each block), for
// the memory benchmarks: this program replaces malloc and its kin with counting wrappers around
// the C library's own. Thread-safe; the driver's threads allocate too.
namespace HeapCounter {

size_t Live();
// The highest Live() since the last ResetPeak.
size_t Peak();
void ResetPeak();

}  // namespace HeapCounter
