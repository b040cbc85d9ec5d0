/*
 * Collects the nodes reachable from the roots with a worklist, then disconnects their dependency
 * and listed slots; the collected list holds shared pointers, so no node is freed while this goes
 * on.
 */
#include "GraphTeardown.h"

#include <unordered_set>

#include "graph/Evaluate.h"
#include "graph/Slot.h"

namespace {

std::vector<NodePtr> Reachable(const std::vector<NodePtr>& roots) {
    std::vector<NodePtr> found;
    std::unordered_set<const Node*> seen;
    std::vector<NodePtr> pending = roots;
    while (!pending.empty()) {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        // Cycles end here: a node seen before is skipped, as is a null from Resolve or from an
        // owner that cannot be locked.
        if (!node || !seen.insert(node.get()).second) {
            continue;
        }
        CollectNodes(node, pending, true);
        CollectNodes(node, pending, false);
        pending.push_back(node->Resolve());
        for (Slot* slot : node->GetDependencySlots()) {
            pending.push_back(slot->GetOwner()->weak_from_this().lock());
        }
        found.push_back(std::move(node));
    }
    return found;
}

}  // namespace

void Untangle(const std::vector<NodePtr>& roots) {
    for (const NodePtr& node : Reachable(roots)) {
        for (const std::vector<Slot*>* list :
             {&node->GetDependencySlots(), &node->GetListedSlots()}) {
            // A copy, so that the loop stays valid if disconnecting changes the node's own list.
            const std::vector<Slot*> slots = *list;
            for (Slot* slot : slots) {
                slot->DisconnectAll(false);
            }
        }
    }
}
