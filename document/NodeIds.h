#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "graph/Node.h"

// The loader's table from entry ids to the nodes made for them, since every connection of a
// document looks an id up. Editors number entries from 0, so ids below twice the number of
// entries are kept in an array by id, where nearby ids lie together; any others in a map. An id
// set again names the newer node.
class NodeIds {
public:
    // Widens the range of ids kept by id for `count` entries; may be called again as entries
    // come. Ids set before and now in range move into the array.
    void Reserve(size_t count);
    void Set(int32_t id, NodePtr node);
    // The node set last under `id`; a null pointer when none was.
    const NodePtr& Find(int32_t id) const;

private:
    bool IsKeptById(int32_t id) const { return id >= 0 && static_cast<size_t>(id) < byId.size(); }

    std::vector<NodePtr> byId;  // ids 0 to byId.size() - 1
    std::unordered_map<int32_t, NodePtr> others;
};
