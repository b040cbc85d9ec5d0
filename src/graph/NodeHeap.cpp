#include "graph/NodeHeap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

size_t RoundUp(size_t bytes) {
    return (bytes + NodeHeap::kAlignment - 1) & ~(NodeHeap::kAlignment - 1);
}

// The start of every region; blocks follow it.
struct alignas(NodeHeap::kAlignment) Region {
    size_t live = 0;
};

Region* RegionOf(void* block) {
    return reinterpret_cast<Region*>(reinterpret_cast<uintptr_t>(block) &
                                     ~(uintptr_t{NodeHeap::kRegionBytes} - 1));
}

class Regions {
public:
    void* Allocate(size_t bytes) {
        if (static_cast<size_t>(end - next) < bytes) {
            Retire();
            Take();
        }
        ++current->live;
        return std::exchange(next, next + bytes);
    }

    void Release(void* block) {
        Region* region = RegionOf(block);
        if (--region->live > 0) {
            return;
        }
        if (region == current) {
            next = FirstBlock(region);  // empty: used again from its start
        } else {
            empty.push_back(region);
        }
    }

    size_t HeldBytes() const { return Held() * NodeHeap::kRegionBytes; }
    size_t MappedBytes() const { return mapped * NodeHeap::kRegionBytes; }
    size_t PeakHeldBytes() const { return peak * NodeHeap::kRegionBytes; }
    void ResetPeak() { peak = Held(); }

private:
    // The regions with live blocks, and the current one.
    size_t Held() const { return mapped - empty.size(); }

    static char* FirstBlock(Region* region) { return reinterpret_cast<char*>(region + 1); }

    // The current region stops taking blocks; one already empty is free for reuse at once.
    void Retire() {
        if (current != nullptr && current->live == 0) {
            empty.push_back(current);
        }
        current = nullptr;
    }

    void Take() {
        if (empty.empty()) {
            current = new (MapRegion()) Region();
            ++mapped;
        } else {
            current = empty.back();
            empty.pop_back();
        }
        next = FirstBlock(current);
        end = reinterpret_cast<char*>(current) + NodeHeap::kRegionBytes;
        peak = std::max(peak, Held());
    }

    // A region aligned to its size, so that a block finds its region by masking its address.
    static void* MapRegion() {
        // Twice the size is mapped, and what lies outside the aligned region is given back.
        const size_t size = NodeHeap::kRegionBytes;
        void* reserved =
            mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (reserved == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const uintptr_t start = reinterpret_cast<uintptr_t>(reserved);
        const uintptr_t aligned = (start + size - 1) & ~(uintptr_t{size} - 1);
        if (aligned > start) {
            munmap(reserved, aligned - start);
        }
        munmap(reinterpret_cast<void*>(aligned + size), start + size - aligned);
        // Only advice: without huge pages the region works as well, a little slower.
        madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }

    Region* current = nullptr;  // the region blocks are carved from
    char* next = nullptr;
    char* end = nullptr;
    std::vector<Region*> empty;
    size_t mapped = 0;
    size_t peak = 0;
};

Regions& GetRegions() {
    static auto* regions = new Regions();  // nodes are released while statics are destroyed
    return *regions;
}

}  // namespace

void* NodeHeap::Allocate(size_t bytes) {
    if (kRegions && bytes <= kLargestBlock) {
        return GetRegions().Allocate(RoundUp(bytes));
    }
    return ::operator new(bytes);
}

void NodeHeap::Release(void* block, size_t bytes) noexcept {
    if (kRegions && bytes <= kLargestBlock) {
        GetRegions().Release(block);
        return;
    }
    ::operator delete(block);
}

size_t NodeHeap::HeldBytes() {
    return GetRegions().HeldBytes();
}

size_t NodeHeap::MappedBytes() {
    return GetRegions().MappedBytes();
}

size_t NodeHeap::PeakHeldBytes() {
    return GetRegions().PeakHeldBytes();
}

void NodeHeap::ResetPeak() {
    GetRegions().ResetPeak();
}
