#pragma once

#include <cstddef>
#include <cstdint>

// A hint to fetch the cache line of `address`. The empty volatile asm marks the hint as wanted:
// without it the compiler takes a function that only prefetches for one that does nothing and
// drops the calls to it.
inline void PrefetchLine(const void* address) {
    __builtin_prefetch(address);
    asm volatile("");
}

// Hints to fetch every line that holds one of the `kBytes` from `address` on. Only arithmetic on
// the address: fit for an address that may no longer hold what it held (AccessHistory), where a
// member access, even one that reads nothing, would be undefined and is checked by the
// sanitizers. The count of lines is fixed, so that the loop unrolls: the walks that call this
// do so at every step.
template <size_t kBytes>
inline void PrefetchBytes(const void* address) {
    constexpr size_t kLines = (kBytes + 63) / 64 + 1;  // wherever the bytes start in a line
    const uintptr_t first = reinterpret_cast<uintptr_t>(address) & ~uintptr_t{63};
    for (size_t line = 0; line < kLines; ++line) {
        PrefetchLine(reinterpret_cast<const void*>(first + 64 * line));
    }
}
