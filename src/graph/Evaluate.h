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

// Cuts the cycles of holding (a slot of each node holding the next) that pass through any of
// `nodes`, so that shared ownership can free them: every slot on such a cycle lets go of the node
// it holds there, without messages (Slot::LetGoOf). Nodes off the cycles keep their
// connections. Cycles that `spare` holds, directly or through other nodes, are left whole.
// Follows holders through each node's dependants, so slots in no list count too; iterative.
void BreakCycles(const std::vector<NodePtr>& nodes, const Node* spare = nullptr);
