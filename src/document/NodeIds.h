#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The loader's table from entry ids to the places, in its list of created nodes, of the nodes
// made for them, since every connection of a document looks an id up. Editors number entries
// from 0, so ids below twice the number of entries are kept in an array by id, where nearby ids
// lie together; any others in a map. An id set again names the newer place.
class NodeIds {
public:
    static constexpr size_t kNone = SIZE_MAX;

    // Widens the range of ids kept by id for `count` entries; may be called again as entries
    // come. Ids set before and now in range move into the array.
    void Reserve(size_t count);
    // `place` is below 2^32 - 1: an entry of "nodes", which RapidJSON counts in 32 bits.
    void Set(int32_t id, size_t place);
    // The place set last under `id`; kNone when none was.
    size_t Find(int32_t id) const;

private:
    bool IsKeptById(int32_t id) const { return id >= 0 && static_cast<size_t>(id) < byId.size(); }

    // Ids 0 to byId.size() - 1: the place plus one, 0 where none was set.
    std::vector<uint32_t> byId;
    std::unordered_map<int32_t, uint32_t> others;  // the place plus one
};
