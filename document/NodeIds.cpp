/*
 * An id lives in the array or in the map, never both: Reserve moves ids out of the map as the
 * array widens to cover them.
 */
#include "document/NodeIds.h"

#include <algorithm>
#include <utility>

namespace {

const NodePtr kNoNode;

}  // namespace

void NodeIds::Reserve(size_t wanted) {
    const size_t size = 2 * wanted + 64;
    if (size <= byId.size()) {
        return;
    }
    // With 200 places and 100 wanted, size is 264 but the array grows to 400.
    byId.resize(std::max(size, 2 * byId.size()));  // grown in steps: the map is walked at each
    for (auto entry = others.begin(); entry != others.end();) {
        // Find would look for this id only in the array from now on.
        if (IsKeptById(entry->first)) {
            byId[static_cast<size_t>(entry->first)] = std::move(entry->second);
            entry = others.erase(entry);
        } else {
            ++entry;
        }
    }
}

void NodeIds::Set(int32_t id, NodePtr node) {
    if (IsKeptById(id)) {
        byId[static_cast<size_t>(id)] = std::move(node);
    } else {
        others[id] = std::move(node);
    }
}

const NodePtr& NodeIds::Find(int32_t id) const {
    if (IsKeptById(id)) {
        return byId[static_cast<size_t>(id)];
    }
    auto entry = others.find(id);
    return entry == others.end() ? kNoNode : entry->second;
}
