/*
 * Checks NodeHeap from outside, through the addresses it hands out and its counts of held and
 * mapped bytes. The region tests allocate enough blocks to spread over several regions, release
 * them, and compare the counts with readings taken earlier in the same test. Blocks owns such a
 * batch and gives it back when it goes out of scope, so a block meant to outlive the batch has to
 * leave its vector first.
 */
#include "graph/NodeHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "graph/Node.h"

namespace {

// Clearing the low bits names a region only if the region size is a power of two and regions start
// at multiples of it: with 0x10000 bytes, 0x2ABCD gives 0x20000. The size is widened before the
// complement so that the mask keeps the upper address bits.
uintptr_t RegionOf(const void* block) {
    return reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{NodeHeap::kRegionBytes} - 1);
}

// Blocks of the largest pooled size, about a thousand to a region.
class Blocks {
public:
    ~Blocks() { ReleaseAll(); }

    // The fill byte is the index within this call modulo 256, so block 300 holds 44.
    void Make(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            void* block = NodeHeap::Allocate(NodeHeap::kLargestBlock);
            std::memset(block, static_cast<int>(i), NodeHeap::kLargestBlock);
            blocks.push_back(block);
        }
    }
    std::set<uintptr_t> Regions() const {
        std::set<uintptr_t> regions;
        for (const void* block : blocks) {
            regions.insert(RegionOf(block));
        }
        return regions;
    }
    void ReleaseAll() {
        for (void* block : blocks) {
            NodeHeap::Release(block, NodeHeap::kLargestBlock);
        }
        blocks.clear();
    }

    std::vector<void*> blocks;
};

constexpr size_t kFourRegions = 4 * NodeHeap::kRegionBytes / NodeHeap::kLargestBlock;

class CountedNode : public Node {
public:
    // The counter is held by reference and must outlive the nodes, so the test declares it before
    // their vector.
    explicit CountedNode(int& alive) : alive(alive) { ++alive; }
    ~CountedNode() override { --alive; }

private:
    int& alive;
};

TEST(NodeHeap, NodesAreWholeAlignedAndApart) {
    int alive = 0;
    std::vector<std::shared_ptr<CountedNode>> nodes;
    for (int i = 0; i < 100; ++i) {
        nodes.push_back(NewNode<CountedNode>(alive));
    }
    EXPECT_EQ(alive, 100);
    std::vector<const CountedNode*> starts;
    for (const auto& node : nodes) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node.get()) % NodeHeap::kAlignment, 0u);
        EXPECT_EQ(node->weak_from_this().lock(), node);  // the shared_ptr machinery works
        starts.push_back(node.get());
    }
    // In address order only neighbours need comparing: 99 gaps for 100 nodes.
    std::sort(starts.begin(), starts.end());
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(
            reinterpret_cast<const char*>(starts[i]) - reinterpret_cast<const char*>(starts[i - 1]),
            static_cast<ptrdiff_t>(sizeof(CountedNode)));
    }
    std::weak_ptr<CountedNode> watched = nodes.front();
    nodes.clear();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(watched.expired());
}

TEST(NodeHeap, EmptiedRegionsAreUsedAgain) {
    if (!NodeHeap::kRegions) {
        GTEST_SKIP() << "the sanitizer build takes nodes from the ordinary heap";
    }
    const size_t before = NodeHeap::HeldBytes();
    Blocks first;
    first.Make(kFourRegions);
    EXPECT_GE(first.Regions().size(), 4u);
    // Three rather than four, since the current region may already be counted in `before`.
    EXPECT_GE(NodeHeap::HeldBytes(), before + 3 * NodeHeap::kRegionBytes);

    // Every region but the current one goes back; the current one takes the next blocks.
    first.ReleaseAll();
    EXPECT_LE(NodeHeap::HeldBytes(), before + NodeHeap::kRegionBytes);

    const size_t mapped = NodeHeap::MappedBytes();
    Blocks second;
    second.Make(kFourRegions);
    EXPECT_EQ(NodeHeap::MappedBytes(), mapped) << "a region was mapped while emptied ones waited";
    for (size_t i = 0; i < second.blocks.size(); ++i) {  // nothing shared between live blocks
        EXPECT_EQ(*static_cast<unsigned char*>(second.blocks[i]), static_cast<unsigned char>(i));
    }
}

TEST(NodeHeap, ALiveBlockKeepsItsRegion) {
    if (!NodeHeap::kRegions) {
        GTEST_SKIP() << "the sanitizer build takes nodes from the ordinary heap";
    }
    Blocks blocks;
    blocks.Make(kFourRegions);
    // The first block made lies in a region that allocation has since moved past. Taking it out of
    // the vector keeps it live through ReleaseAll, so its region is neither empty nor current.
    void* kept = blocks.blocks.front();
    blocks.blocks.erase(blocks.blocks.begin());
    blocks.ReleaseAll();
    std::memset(kept, 0x5a, NodeHeap::kLargestBlock);

    Blocks later;
    later.Make(kFourRegions);
    for (const void* block : later.blocks) {
        EXPECT_NE(RegionOf(block), RegionOf(kept));
    }
    EXPECT_EQ(*static_cast<unsigned char*>(kept), 0x5a);
    // Neither batch owns this block any more, so it is released by hand, after its last read.
    NodeHeap::Release(kept, NodeHeap::kLargestBlock);
}

TEST(NodeHeap, LargeBlocksComeFromTheOrdinaryHeap) {
    const size_t held = NodeHeap::HeldBytes();
    void* block = NodeHeap::Allocate(NodeHeap::kRegionBytes);  // larger than any region could take
    std::memset(block, 1, NodeHeap::kRegionBytes);
    EXPECT_EQ(NodeHeap::HeldBytes(), held);
    NodeHeap::Release(block, NodeHeap::kRegionBytes);
}

}  // namespace
