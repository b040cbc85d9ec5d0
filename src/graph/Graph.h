#pragma once

#include "graph/Node.h"
#include "graph/Slot.h"

// Groups the nodes of one editing graph. Evaluating a graph evaluates every node it holds, in
// connection order; listing a document's nodes goes through "nodes".
class Graph : public Node {
public:
    Graph();

    void OnMessage(const NodeMessage& message) override;

    Slot& Nodes() { return nodes; }

private:
    Slot nodes;
};
