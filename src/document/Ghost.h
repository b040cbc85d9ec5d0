#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "graph/Node.h"
#include "graph/Slot.h"

// Stands for the node connected to "Original" (the referenced node) with some upstream inputs
// re-bound. Upstream slots carrying the ghost flag are exposed: the part of the referenced
// node's upstream graph that leads to them is copied, and the copies' exposed slots are listed
// as the ghost's own slots. Everything else upstream is shared. Slots connected to the ghost
// read, through Resolve, the copy of the referenced node (or the node itself when nothing
// upstream is exposed), and hear from the ghost of its changes: ValueChanged and OutputChanged
// arriving from what the ghost resolves to are passed on to the ghost's dependants.
//
// Only the document loader creates ghosts; the class is not registered. The ghost owns its
// copies; the exposed slots it lists belong to them.
class Ghost : public Node {
public:
    Ghost();
    ~Ghost() override;

    NodePtr Resolve() override;
    bool IsGhost() const override { return true; }
    void OnMessage(const NodeMessage& message) override;

    // Recomputes the copies, the slot lists and what the ghost resolves to; nothing when the
    // graph has kept its shape since the last build.
    void Rebuild();

    // Appends to `out` every node upstream of `node` (itself included) that leads through
    // non-exposed dependency slots to an exposed slot, each after the nodes it depends on.
    // Iterative: a long upstream chain does not deepen the call stack.
    static void CollectNodesToCopy(const NodePtr& node, std::vector<NodePtr>& out);

    Slot& Original() { return original; }

private:
    // Keyed by the identity of the copied node; `original` tells a live key from an address
    // that a destroyed node left behind.
    struct CopyEntry {
        std::weak_ptr<Node> original;
        NodePtr copy;
    };
    using CopyMap = std::map<const Node*, CopyEntry>;
    using NodeMap = std::map<const Node*, NodePtr>;

    // The copy made by the last build if there is one, else a new node of the same class; null
    // when the class cannot be made (a ghost).
    NodePtr KeepOrCreateCopy(const NodePtr& node) const;
    // Exposes the copy's slots that correspond to flagged slots of `node` and connects the others
    // as `node`'s are connected, to copies where `made` has them.
    void BindCopySlots(const Node& node, Node& copy, const NodeMap& made);
    void ReportUncopyable(const NodePtr& node);
    // Lets go of what a copy's dependency slots hold, before the copy is released: copies of a
    // cycle upstream hold each other and would otherwise never be freed.
    static void UntangleCopy(Node& copy);
    bool KeptItsShape() const;

    // The graph's shape when the last build ran. Only a build inside a drain counts: there no
    // reaction to its own changes runs before it ends, so what it saw is all that has changed.
    struct Shape {
        uint64_t holding = 0;  // Node::ShapeChanges
        uint64_t slots = 0;    // Node::SlotChanges
        bool known = false;
    };
    Shape builtAt;

    Slot original;
    std::set<NodePtr> copies;
    CopyMap copyOf;
    Slot resolved;
    // Uncopyable nodes already reported, so that repeated rebuilds report each once.
    std::vector<std::weak_ptr<Node>> reported;
};
