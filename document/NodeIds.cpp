#include "document/NodeIds.h"

#include <algorithm>
#include <utility>

namespace {

const NodePtr kNoNode;

}  // namespace

void NodeIds::Reserve(size_t wanted) {
    byId.resize(std::max(byId.size(), 2 * wanted + 64));
}

void NodeIds::Set(int32_t id, NodePtr node) {
    if (id >= 0 && static_cast<size_t>(id) < byId.size()) {
        byId[static_cast<size_t>(id)] = std::move(node);
        return;
    }
    if (2 * (count + 1) > entries.size()) {
        Grow(entries.empty() ? 16 : entries.size() * 2);
    }
    Entry& entry = entries[PlaceOf(id)];
    count += entry.node ? 0 : 1;
    entry = Entry{id, std::move(node)};
}

const NodePtr& NodeIds::Find(int32_t id) const {
    if (id >= 0 && static_cast<size_t>(id) < byId.size()) {
        return byId[static_cast<size_t>(id)];
    }
    if (entries.empty()) {
        return kNoNode;
    }
    return entries[PlaceOf(id)].node;
}

size_t NodeIds::Home(int32_t id) const {
    uint64_t hash = static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 32;
    return static_cast<size_t>(hash) & (entries.size() - 1);
}

size_t NodeIds::PlaceOf(int32_t id) const {
    const size_t mask = entries.size() - 1;
    size_t place = Home(id);
    while (entries[place].node && entries[place].id != id) {
        place = (place + 1) & mask;
    }
    return place;
}

void NodeIds::Grow(size_t places) {
    std::vector<Entry> old = std::exchange(entries, std::vector<Entry>(places));
    count = 0;
    for (Entry& entry : old) {
        if (entry.node) {
            Set(entry.id, std::move(entry.node));
        }
    }
}
