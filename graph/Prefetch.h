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

// Hints to fetch every line that holds one of the `bytes` from `address` on. Only arithmetic on the
// address: fit for an address that may no longer hold what it held (AccessHistory), where a member
// access, even one that reads nothing, would be undefined and is checked by the sanitizers.
inline void PrefetchBytes(const void* address, size_t bytes) {
    const auto first = reinterpret_cast<uintptr_t>(address);
    for (uintptr_t line = first & ~uintptr_t{63}; line < first + bytes; line += 64) {
        PrefetchLine(reinterpret_cast<const void*>(line));
    }
}
