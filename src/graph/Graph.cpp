#include "graph/Graph.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName nodesName = MakeSlotName("nodes");

LUMO_NODE_CLASS(Graph, "Graph");

}  // namespace

Graph::Graph() : nodes(this, nodesName, kInputSlot | SlotFlags::Multi) {
    HearOnly<Graph>(Hearing::Name);
}

void Graph::OnMessage(const NodeMessage& message) {
    // A document hears of its graphs' new names. Connection changes would go to observers, and
    // the player registers none: the class does not hear them (no Hearing::OwnConnections), and
    // they come only while something below hears of upstream connections.
    if (message.type == MessageType::NameChanged) {
        NotifyDependants(MessageType::NameChanged);
    }
}
