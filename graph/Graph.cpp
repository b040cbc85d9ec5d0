#include "graph/Graph.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName nodesName = MakeSlotName("nodes");

class NodeClass_Graph final : public RegisteredNodeClass<Graph> {
public:
    NodeClass_Graph() : RegisteredNodeClass("Graph") {}
};
const NodeClass_Graph graphClass;

}  // namespace

Graph::Graph() : nodes(this, nodesName, kInputSlot | SlotFlags::Multi) {}

void Graph::OnMessage(const NodeMessage& message) {
    // A document hears of its graphs' new names. Connection changes would go to observers, and
    // the player registers none.
    if (message.type == MessageType::NameChanged) {
        NotifyDependants(MessageType::NameChanged);
    }
}
