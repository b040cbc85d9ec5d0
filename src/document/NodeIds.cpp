/*
 * Splits ids between an array indexed by id and a map, each id in one of the two. Set and Find
 * choose by the array's present size, so Reserve must move ids out of the map when it grows the
 * array.
 */
#include "document/NodeIds.h"

#include <algorithm>

void NodeIds::Reserve(size_t wanted) {
    // A first call for 100 entries gives 264 elements, so ids 0 to 263 go to the array.
    const size_t size = 2 * wanted + 64;
    if (size <= byId.size()) {
        return;
    }
    byId.resize(std::max(size, 2 * byId.size()));  // grown in steps: the map is walked at each
    for (auto entry = others.begin(); entry != others.end();) {
        if (IsKeptById(entry->first)) {
            byId[static_cast<size_t>(entry->first)] = entry->second;
            entry = others.erase(entry);
        } else {
            ++entry;
        }
    }
}

void NodeIds::Set(int32_t id, size_t place) {
    const auto stored = static_cast<uint32_t>(place + 1);
    if (IsKeptById(id)) {
        byId[static_cast<size_t>(id)] = stored;
    } else {
        others[id] = stored;
    }
}

size_t NodeIds::Find(int32_t id) const {
    uint32_t stored = 0;
    if (IsKeptById(id)) {
        stored = byId[static_cast<size_t>(id)];
    } else if (auto entry = others.find(id); entry != others.end()) {
        stored = entry->second;
    }
    return stored == 0 ? kNone : stored - 1;
}
