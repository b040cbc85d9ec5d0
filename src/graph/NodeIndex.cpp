/*
 * Maps node pointers to indices in a hash table probed linearly. Add and Find start at the place
 * Home gives and step on, wrapping round, until they meet the node or an empty place. The table's
 * size is zero or a power of two, so size minus one works as a mask, and at least half the places
 * stay empty, so probing ends.
 */
#include "graph/NodeIndex.h"

#include <cstdint>
#include <utility>

void NodeIndex::Reserve(size_t wanted) {
    // For 20 nodes this goes 16, 32, 64, as 32 is below 40.
    size_t places = 16;
    while (places < 2 * wanted) {
        places *= 2;
    }
    if (places > entries.size()) {
        Grow(places);
    }
}

void NodeIndex::Add(const Node* node, size_t index) {
    if (2 * (count + 1) > entries.size()) {
        Grow(entries.empty() ? 16 : entries.size() * 2);
    }
    const size_t mask = entries.size() - 1;
    size_t place = Home(node);
    while (entries[place].node != nullptr) {
        place = (place + 1) & mask;
    }
    entries[place] = Entry{node, index};
    ++count;
}

size_t NodeIndex::Find(const Node* node) const {
    if (entries.empty()) {
        return kNone;
    }
    const size_t mask = entries.size() - 1;
    for (size_t place = Home(node); entries[place].node != nullptr; place = (place + 1) & mask) {
        if (entries[place].node == node) {
            return entries[place].index;
        }
    }
    return kNone;
}

size_t NodeIndex::Home(const Node* node) const {
    uint64_t hash =
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
    // The mask keeps only low bits, so the better mixed high half is folded into them.
    hash ^= hash >> 32;
    return static_cast<size_t>(hash) & (entries.size() - 1);
}

void NodeIndex::Grow(size_t places) {
    std::vector<Entry> old = std::exchange(entries, std::vector<Entry>(places));
    // Add counts every entry again as it places it under the new mask.
    count = 0;
    for (const Entry& entry : old) {
        if (entry.node != nullptr) {
            Add(entry.node, entry.index);
        }
    }
}
