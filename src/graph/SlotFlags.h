#pragma once

#include <cstdint>

// The roles of a slot, combined with |. They are the only way a slot's role is declared.
enum class SlotFlags : uint8_t {
    None = 0,
    // A list of connections (a graph's "nodes", a document's "graphs") instead of one.
    Multi = 1 << 0,
    // The owner depends on what the slot holds: Evaluate brings those nodes up to date before the
    // owner's Operate, and an empty single dependency slot leaves the owner not ready.
    Dependency = 1 << 1,
    // Documents address the slot by its name.
    Named = 1 << 2,
    // Traversals that list a document's nodes follow the slot. Every value slot is listed.
    Listed = 1 << 3,
};

constexpr SlotFlags operator|(SlotFlags a, SlotFlags b) {
    return static_cast<SlotFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

// True when every flag of `wanted` is in `flags`.
constexpr bool HasFlags(SlotFlags flags, SlotFlags wanted) {
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(wanted)) ==
           static_cast<uint8_t>(wanted);
}

// The usual role of a node's fixed slots: an input the node depends on, addressed by name in
// documents and followed by traversals.
constexpr SlotFlags kInputSlot = SlotFlags::Dependency | SlotFlags::Named | SlotFlags::Listed;
