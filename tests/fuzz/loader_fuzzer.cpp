// Loads any text as a document, then lists and evaluates what it built and runs a few frames,
// the way the player warms a document up and plays it.
//
// A document may connect its nodes in a cycle, which shared ownership never frees. Before the
// nodes are dropped, every slot of every node the document produced lets go, so that whatever
// memory is still held afterwards is a real leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "graph/Slot.h"

namespace {

void Play(const std::shared_ptr<Document>& document) {
    std::vector<NodePtr> nodes;
    CollectNodes(document, nodes, true);
    for (float time : {0.0f, 1.5f, 7.25f}) {
        frameCallbacks(time);
        for (const NodePtr& node : nodes) {
            Evaluate(node);
        }
    }
}

// Every node reachable from `roots` through slots, and through what ghosts stand for and the
// copies whose slots they list.
std::vector<NodePtr> Reachable(const std::vector<NodePtr>& roots) {
    std::vector<NodePtr> found;
    std::unordered_set<const Node*> seen;
    std::vector<NodePtr> pending = roots;
    while (!pending.empty()) {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        if (!node || !seen.insert(node.get()).second) {
            continue;
        }
        std::vector<NodePtr> next;
        CollectNodes(node, next, true);
        CollectNodes(node, next, false);
        next.push_back(node->Resolve());
        for (Slot* slot : node->GetDependencySlots()) {
            next.push_back(slot->GetOwner()->weak_from_this().lock());
        }
        pending.insert(pending.end(), next.begin(), next.end());
        found.push_back(std::move(node));
    }
    return found;
}

void Untangle(const std::vector<NodePtr>& nodes) {
    for (const NodePtr& node : nodes) {
        for (const std::vector<Slot*>* slots :
             {&node->GetDependencySlots(), &node->GetListedSlots()}) {
            const std::vector<Slot*> copy = *slots;
            for (Slot* slot : copy) {
                slot->DisconnectAll(false);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<NodePtr> everything;
    {
        JSONDeserializer loader(text);
        if (std::shared_ptr<Document> document = loader.GetDocument()) {
            Play(document);
        }
        everything = Reachable(loader.GetCreatedNodes());
    }
    Untangle(everything);
    return 0;
}
