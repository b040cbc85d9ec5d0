#include "graph/Evaluate.h"

#include <unordered_set>

#include "graph/NodeRegistry.h"
#include "graph/Slot.h"
#include "player/Logger.h"

namespace {

// Steps through the nodes held by one of a node's slot lists. The list and each slot's count are
// re-read at every step, so a node may change its slots while it is being walked.
class SlotCursor {
public:
    enum class List { Dependency, Listed };
    enum class Reading {
        Resolved,  // what Evaluate follows: resolved nodes; empty and unresolved entries skipped
        AsHeld,    // what CollectNodes follows: nodes as held; slots on their default skipped
    };

    SlotCursor(Node* node, List list, Reading reading) : node(node), list(list), reading(reading) {}

    // The next held node, or null when the list is exhausted.
    NodePtr Next() {
        const std::vector<Slot*>& slots = Slots();
        while (slotIndex < slots.size()) {
            const Slot* slot = slots[slotIndex];
            if (NodePtr next = slot->IsMulti() ? NextOfMulti(*slot) : NextOfSingle(*slot)) {
                return next;
            }
        }
        return nullptr;
    }

private:
    const std::vector<Slot*>& Slots() const {
        return list == List::Listed ? node->GetListedSlots() : node->GetDependencySlots();
    }

    NodePtr NextOfMulti(const Slot& slot) {
        while (connectionIndex < slot.GetCount()) {
            const NodePtr& held = slot.GetNodes()[connectionIndex++];
            if (NodePtr next = reading == Reading::AsHeld ? held : held->Resolve()) {
                return next;
            }
        }
        Advance();
        return nullptr;
    }

    NodePtr NextOfSingle(const Slot& slot) {
        Advance();
        if (reading == Reading::Resolved) {
            return slot.GetNode();
        }
        return slot.IsDefault() ? nullptr : slot.GetDirectNode();
    }

    void Advance() {
        ++slotIndex;
        connectionIndex = 0;
    }

    Node* node;
    List list;
    Reading reading;
    size_t slotIndex = 0;
    size_t connectionIndex = 0;
};

}  // namespace

// Friend of Node: reads and sets the evaluation marks.
class Evaluation {
public:
    static void Run(Node* start) {
        if (!NeedsWork(start)) {
            return;
        }
        if (start->evaluating) {
            return;  // re-entered from the Operate of one of its own dependencies; reported there
        }
        std::vector<Frame> stack;
        Enter(stack, start, nullptr);
        while (!stack.empty()) {
            NodePtr next = stack.back().cursor.Next();
            if (!next) {
                Finish(stack);
            } else if (NeedsWork(next.get())) {
                if (next->evaluating) {
                    ReportCycle(*next);
                } else {
                    Node* raw = next.get();
                    Enter(stack, raw, std::move(next));
                }
            }
        }
    }

private:
    struct Frame {
        Node* node;
        NodePtr keepAlive;  // null for the start node, which the caller keeps alive
        SlotCursor cursor;
    };

    static bool NeedsWork(const Node* node) { return !node->clean && node->ready; }

    static void Enter(std::vector<Frame>& stack, Node* node, NodePtr keepAlive) {
        node->evaluating = true;
        stack.push_back(
            Frame{node, std::move(keepAlive),
                  SlotCursor(node, SlotCursor::List::Dependency, SlotCursor::Reading::Resolved)});
    }

    static void Finish(std::vector<Frame>& stack) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        frame.node->Operate();
        frame.node->clean = true;
        frame.node->evaluating = false;
    }

    static void ReportCycle(const Node& node) {
        Log(LogLevel::Error, LOG_PREFIX,
            "Dependency cycle: node \"%s\" is already being evaluated; skipped.",
            DescribeNode(node).c_str());
    }
};

void Evaluate(Node* node) {
    Evaluation::Run(node);
}

void CollectNodes(const NodePtr& start, std::vector<NodePtr>& out, bool useListed) {
    const auto list = useListed ? SlotCursor::List::Listed : SlotCursor::List::Dependency;
    const auto reading = SlotCursor::Reading::AsHeld;
    struct Frame {
        NodePtr node;
        SlotCursor cursor;
    };
    std::unordered_set<const Node*> visited{start.get()};
    std::vector<Frame> stack;
    stack.push_back(Frame{start, SlotCursor(start.get(), list, reading)});
    while (!stack.empty()) {
        NodePtr next = stack.back().cursor.Next();
        if (!next) {
            out.push_back(std::move(stack.back().node));
            stack.pop_back();
        } else if (visited.insert(next.get()).second) {
            stack.push_back(Frame{next, SlotCursor(next.get(), list, reading)});
        }
    }
}
