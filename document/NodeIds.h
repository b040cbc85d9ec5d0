#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/Node.h"

// The loader's table from entry ids to the nodes made for them, since every connection of a
// document looks an id up. Editors number entries from 0, so ids below a few times the number
// of entries are kept in an array by id, where nearby ids lie together; any others in a flat
// table probed in line. An id set again names the newer node.
class NodeIds {
public:
    // Sets the range of ids kept by id from the number of entries to come.
    void Reserve(size_t count);
    void Set(int32_t id, NodePtr node);
    // The node set last under `id`; a null pointer when none was.
    const NodePtr& Find(int32_t id) const;

private:
    struct Entry {
        int32_t id = 0;
        NodePtr node;  // null: the place is free
    };

    size_t Home(int32_t id) const;
    // The place that holds `id`, or the free place where it would go.
    size_t PlaceOf(int32_t id) const;
    void Grow(size_t places);

    std::vector<NodePtr> byId;  // ids 0 to byId.size() - 1
    std::vector<Entry> entries;
    size_t count = 0;
};
