#pragma once

#include <vector>

#include "graph/Node.h"

// Brings `node` up to date: unless it is clean or not ready, evaluates what its dependency slots
// hold, in slot and connection order, then runs its Operate once and marks it clean. Works with
// an explicit stack, so a long chain does not overflow the call stack. A node met again while it
// is itself being evaluated (a dependency cycle) is skipped with an Error line.
void Evaluate(Node* node);
inline void Evaluate(const NodePtr& node) {
    Evaluate(node.get());
}

// Appends to `out` every node reachable from `start` through listed slots (`useListed`) or
// dependency slots, each once, dependencies before the nodes that hold them, `start` last.
// Multi slots are followed unresolved; single slots holding their default are skipped.
void CollectNodes(const NodePtr& start, std::vector<NodePtr>& out, bool useListed);
