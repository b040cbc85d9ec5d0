#pragma once

#include <cstddef>
#include <vector>

class Node;

// Numbers nodes for a walk over a graph: from a node to the index it was given. One flat table
// probed in line, so that adding costs no allocation of its own and a lookup touches one place
// in the usual case. Entries are never removed.
class NodeIndex {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // Room for `count` nodes before the table grows.
    void Reserve(size_t count);
    // Gives `node` the index `index`; `node` must not be there yet.
    void Add(const Node* node, size_t index);
    // The index of `node`, or kNone.
    size_t Find(const Node* node) const;

private:
    struct Entry {
        const Node* node = nullptr;
        size_t index = kNone;
    };

    size_t Home(const Node* node) const;
    void Grow(size_t places);

    std::vector<Entry> entries;
    size_t count = 0;
};
