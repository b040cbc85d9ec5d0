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
