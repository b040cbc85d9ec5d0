#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// Where nodes live. A frame walks tens of thousands of nodes scattered over the heap; with
// ordinary pages nearly every step misses the TLB as well as the cache. Nodes are carved, in the
// order they are made, from 2 MiB regions that the kernel is asked to back with huge pages. A
// region counts its live blocks and is used again from its start once they are all released:
// the nodes of the next document are laid out in order again, in pages already mapped. A block
// released while its neighbours live is not reused before that; releasing a document empties
// its regions. Regions are kept for the life of the process. The graph runs on one thread, and
// so does this heap.
//
// The sanitizer builds (LUMO_PLAIN_NODE_HEAP) take every block from the ordinary heap, where a
// node used after its release is caught.
class NodeHeap {
public:
#ifdef LUMO_PLAIN_NODE_HEAP
    static constexpr bool kRegions = false;
#else
    static constexpr bool kRegions = true;
#endif
    static constexpr size_t kAlignment = 16;
    static constexpr size_t kRegionBytes = size_t{2} << 20;  // one huge page
    // Larger blocks come from the ordinary heap.
    static constexpr size_t kLargestBlock = 2048;

    static void* Allocate(size_t bytes);
    // `bytes` as given to Allocate.
    static void Release(void* block, size_t bytes) noexcept;

    // For measurements: the bytes of the regions that hold live blocks or take the next ones,
    // now and at most since the last ResetPeak. Zero in the sanitizer builds.
    static size_t HeldBytes();
    // Every region mapped so far, emptied ones included.
    static size_t MappedBytes();
    static size_t PeakHeldBytes();
    static void ResetPeak();
};

// The allocator of std::allocate_shared for nodes: the control block and the node share one
// block of the node heap.
template <class T>
struct NodeAllocator {
    using value_type = T;
    static_assert(alignof(T) <= NodeHeap::kAlignment, "the node heap aligns to 16 bytes");

    NodeAllocator() = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>&) {}

    T* allocate(size_t count) { return static_cast<T*>(NodeHeap::Allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept {
        NodeHeap::Release(block, count * sizeof(T));
    }

    template <class U>
    bool operator==(const NodeAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const NodeAllocator<U>&) const {
        return false;
    }
};

// std::make_shared for nodes.
template <class T, class... Args>
std::shared_ptr<T> NewNode(Args&&... args) {
    return std::allocate_shared<T>(NodeAllocator<T>(), std::forward<Args>(args)...);
}
