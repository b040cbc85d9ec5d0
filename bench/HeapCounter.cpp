/*
 * Defines the program's malloc, free and kin over glibc's own entry points. The allocating
 * wrappers pass their result through Counted, and free passes its block to Uncount; both change
 * the shared atomic totals only while counting is switched on. Start clears neither total, so a
 * reader compares two readings.
 */
#include "bench/HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Constant-initialised, so allocations made before static constructors run can already use them.
std::atomic<bool> counting{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

long long SizeOf(void* block) {
    return static_cast<long long>(malloc_usable_size(block));
}

void* Counted(void* block) {
    if (block != nullptr && counting.load(std::memory_order_relaxed)) {
        const long long size = SizeOf(block);
        const long long now = live.fetch_add(size, std::memory_order_relaxed) + size;
        long long highest = peak.load(std::memory_order_relaxed);
        // A failed exchange reloads `highest`, so the loop ends once another thread has stored a
        // peak at least as high.
        while (now > highest &&
               !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
        }
    }
    return block;
}

void Uncount(void* block) {
    if (block != nullptr && counting.load(std::memory_order_relaxed)) {
        live.fetch_sub(SizeOf(block), std::memory_order_relaxed);
    }
}

}  // namespace

namespace HeapCounter {

void Start() {
    counting.store(true, std::memory_order_relaxed);
}

void Stop() {
    counting.store(false, std::memory_order_relaxed);
}

long long Live() {
    return live.load(std::memory_order_relaxed);
}

long long Peak() {
    return peak.load(std::memory_order_relaxed);
}

void ResetPeak() {
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace HeapCounter

extern "C" {

void* malloc(size_t size) {
    return Counted(__libc_malloc(size));
}

void free(void* block) {
    // Must precede the release, since the size is read from the block itself.
    Uncount(block);
    __libc_free(block);
}

void* calloc(size_t count, size_t size) {
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
    const long long before = block != nullptr ? SizeOf(block) : 0;
    void* moved = __libc_realloc(block, size);
    // A failed resize returns null and leaves the old block live, so it stays counted. Growing 24
    // usable bytes to 104 subtracts 24 here, then Counted adds 104.
    if ((moved != nullptr || size == 0) && counting.load(std::memory_order_relaxed)) {
        live.fetch_sub(before, std::memory_order_relaxed);  // the old block is gone either way
    }
    return Counted(moved);
}

void* memalign(size_t alignment, size_t size) {
    return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) {
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    // The mask test is zero only for a power of two: 24 & 23 is 16, so 24 is refused.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* block = Counted(__libc_memalign(alignment, size));
    if (block == nullptr) {
        return ENOMEM;
    }
    *out = block;
    return 0;
}

}  // extern "C"
