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

std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

void* Counted(void* block) {
    if (block != nullptr) {
        const size_t size = malloc_usable_size(block);
        const size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
        size_t highest = peak.load(std::memory_order_relaxed);
        while (now > highest &&
               !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
        }
    }
    return block;
}

void Uncount(void* block) {
    if (block != nullptr) {
        live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    }
}

}  // namespace

namespace HeapCounter {

size_t Live() {
    return live.load(std::memory_order_relaxed);
}

size_t Peak() {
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
    Uncount(block);
    __libc_free(block);
}

void* calloc(size_t count, size_t size) {
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
    const size_t before = block != nullptr ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved != nullptr || size == 0) {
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
