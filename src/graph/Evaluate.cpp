#include "graph/Evaluate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/Logger.h"
#include "graph/NodeRegistry.h"
#include "graph/Slot.h"

namespace {

// Steps through the nodes held by one of a node's slot lists. The slot entries and each slot's
// count are re-read at every step, so a node may change its slots while it is being walked.
class SlotCursor {
public:
    enum class List { Dependency, Listed };
    enum class Reading {
        Resolved,  // what Evaluate follows: resolved nodes; empty and unresolved entries skipped
        AsHeld,    // what CollectNodes follows: nodes as held; slots on their default skipped
    };

    SlotCursor(Node* node, List list, Reading reading) : node(node), list(list), reading(reading) {}

    // The next node to evaluate, resolved, or null when the list is exhausted: the reference a
    // slot holds, or for a node that needs resolving `resolved`, which then keeps it alive. A
    // value node stands for itself and is not resolved.
    const NodePtr* NextToEvaluate(NodePtr& resolved) {
        const SlotList slots = Slots();
        while (const Slot* slot = slots.SkipTo(entryIndex)) {
            const NodePtr* held = nullptr;
            if (!slot->IsMulti()) {
                Advance();
                held = &slot->GetHeld();  // a default node not made yet needs no evaluation
            } else if (connectionIndex < slot->GetCount()) {
                held = &slot->GetNodes()[connectionIndex++];
            } else {
                Advance();
                continue;
            }
            if (!*held) {
                continue;
            }
            if ((*held)->GetValueType() != ValueType::None) {
                return held;
            }
            resolved = (*held)->Resolve();
            if (resolved) {
                return &resolved;
            }
        }
        return nullptr;
    }

    // The next held node, or null when the list is exhausted.
    NodePtr Next() {
        const SlotList slots = Slots();
        while (const Slot* slot = slots.SkipTo(entryIndex)) {
            if (NodePtr next = slot->IsMulti() ? NextOfMulti(*slot) : NextOfSingle(*slot)) {
                return next;
            }
        }
        return nullptr;
    }

private:
    SlotList Slots() const {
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
            return slot.GetHeld() ? slot.GetNode() : nullptr;
        }
        return slot.IsDefault() ? nullptr : slot.GetDirectNode();
    }

    void Advance() {
        ++entryIndex;
        connectionIndex = 0;
    }

    Node* node;
    List list;
    Reading reading;
    size_t entryIndex = 0;  // among the entries of every role
    size_t connectionIndex = 0;
};

}  // namespace

// The nodes of `nodes` that `spare` does not hold, directly or through other nodes. Their holders
// are not held by `spare` either, so the cycles through them are exactly the ones to cut, and
// the nodes `spare` holds (most of a loaded document) need no search for components.
class Walk {
public:
    static std::vector<NodePtr> NotHeldBy(const Node* spare, const std::vector<NodePtr>& nodes) {
        if (EachHeldByAnEarlierOne(spare, nodes)) {
            return {};
        }
        std::unordered_set<const Node*> met{spare};
        met.reserve(nodes.size());
        std::vector<Node*> pending;
        spare->AppendHeld(pending);
        while (!pending.empty()) {
            Node* node = pending.back();
            pending.pop_back();
            if (met.insert(node).second) {
                node->AppendHeld(pending);
            }
        }
        std::vector<NodePtr> rest;
        for (const NodePtr& node : nodes) {
            if (node && met.count(node.get()) == 0) {
                rest.push_back(node);
            }
        }
        return rest;
    }

private:
    // True when every node of `nodes` is `spare` or has a holder that is `spare` or comes before
    // it in `nodes` and passed the same test: all are held, and no walk down from `spare` is
    // needed. A loaded document whose entries each come after one that holds them (the document
    // first, each graph before the nodes it lists) passes; otherwise nothing is concluded.
    static bool EachHeldByAnEarlierOne(const Node* spare, const std::vector<NodePtr>& nodes) {
        std::unordered_set<const Node*> met{spare};
        met.reserve(nodes.size());
        for (const NodePtr& node : nodes) {
            if (node == nullptr || met.count(node.get()) != 0) {
                continue;
            }
            const Node::Dependants& holders = node->GetDependants();
            const bool held = std::any_of(holders.begin(), holders.end(), [&met](const Slot* slot) {
                return met.count(slot->GetOwner()) != 0;
            });
            if (!held) {
                return false;
            }
            met.insert(node.get());
        }
        return true;
    }
};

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
        Stacks& stacks = GetStacks();
        std::vector<Frame>& stack = stacks.Take();
        Enter(stack, start, nullptr);
        NodePtr resolved;
        while (!stack.empty()) {
            const NodePtr* next = stack.back().cursor.NextToEvaluate(resolved);
            if (next == nullptr) {
                Finish(stack);
                continue;
            }
            if (NeedsWork(next->get())) {
                if ((*next)->evaluating) {
                    ReportCycle(**next);
                } else {
                    // A copy of the slot's reference: no atomic exchange, as taking one from the
                    // node's weak self would need.
                    Enter(stack, next->get(), NodePtr(*next));
                }
            }
            resolved.reset();
        }
        stacks.Give();
    }

private:
    struct Frame {
        Node* node;
        NodePtr keepAlive;  // null for the start node, which the caller keeps alive
        SlotCursor cursor;
    };

    // Operate may evaluate again (a value read through GetValue): each depth of Run has a stack
    // of its own, kept for the next run at that depth.
    class Stacks {
    public:
        std::vector<Frame>& Take() {
            if (used == stacks.size()) {
                stacks.emplace_back(std::make_unique<std::vector<Frame>>());
            }
            return *stacks[used++];
        }
        void Give() { --used; }

    private:
        std::vector<std::unique_ptr<std::vector<Frame>>> stacks;
        size_t used = 0;
    };

    static Stacks& GetStacks() {
        static auto* stacks = new Stacks();  // evaluation may run while statics are released
        return *stacks;
    }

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

namespace {

// The nodes that hold a set of nodes, directly or through others, split into the strongly
// connected components of the holding relation: Tarjan's algorithm with an explicit stack, over
// the edges from each node to the owners of the slots in its dependants. Keeps every node it
// has met alive until it is destroyed.
class HoldingComponents {
public:
    // Room for `count` nodes, the usual size of what the nodes listed lead to.
    explicit HoldingComponents(size_t count) {
        vertices.reserve(count);
        ids.reserve(count);
    }

    void Explore(const NodePtr& start) {
        if (IdOf(start.get()) != kNone) {
            return;
        }
        frames.push_back(Frame{Discover(start)});
        while (!frames.empty()) {
            const size_t vertex = frames.back().vertex;
            const Node::Dependants& holders = vertices[vertex].node->GetDependants();
            if (frames.back().nextHolder < holders.size()) {
                Node* holder = holders[frames.back().nextHolder++]->GetOwner();
                const size_t known = IdOf(holder);
                if (known == kNone) {
                    if (NodePtr owned = holder->weak_from_this().lock()) {
                        frames.push_back(Frame{Discover(std::move(owned))});
                    }
                } else if (vertices[known].component == kNone) {  // open, on this path
                    vertices[vertex].lowlink = std::min(vertices[vertex].lowlink, known);
                }
                continue;
            }
            frames.pop_back();
            if (!frames.empty()) {
                size_t& parent = vertices[frames.back().vertex].lowlink;
                parent = std::min(parent, vertices[vertex].lowlink);
            }
            if (vertices[vertex].lowlink == vertex) {
                Close(vertex);
            }
        }
    }

    // Cuts every cycle among the nodes met.
    void CutCycles() {
        for (size_t component = 0; component < ComponentCount(); ++component) {
            if (IsCycle(component)) {
                Cut(component);
            }
        }
    }

private:
    static constexpr size_t kNone = SIZE_MAX;

    struct Vertex {
        NodePtr node;
        size_t lowlink;
        size_t component = kNone;  // kNone while the vertex is open
    };
    struct Frame {
        size_t vertex;
        size_t nextHolder = 0;
    };

    size_t Discover(NodePtr node) {
        const size_t id = vertices.size();
        ids.emplace(node.get(), id);
        vertices.push_back(Vertex{std::move(node), id});
        open.push_back(id);
        return id;
    }

    void Close(size_t root) {
        const size_t component = ComponentCount();
        size_t vertex;
        do {
            vertex = open.back();
            open.pop_back();
            vertices[vertex].component = component;
            members.push_back(vertex);
        } while (vertex != root);
        componentEnds.push_back(members.size());
    }

    size_t ComponentCount() const { return componentEnds.size(); }

    struct Range {
        const size_t* first;
        const size_t* last;
        const size_t* begin() const { return first; }
        const size_t* end() const { return last; }
        size_t size() const { return static_cast<size_t>(last - first); }
    };
    Range Members(size_t component) const {
        const size_t begin = component == 0 ? 0 : componentEnds[component - 1];
        return Range{members.data() + begin, members.data() + componentEnds[component]};
    }

    size_t IdOf(const Node* node) const {
        const auto found = ids.find(node);
        return found == ids.end() ? kNone : found->second;
    }

    size_t ComponentOf(const Node* node) const {
        const size_t id = IdOf(node);
        return id == kNone ? kNone : vertices[id].component;
    }

    // More than one node, or one that holds itself.
    bool IsCycle(size_t component) const {
        const Range inside = Members(component);
        if (inside.size() > 1) {
            return true;
        }
        const Node* node = vertices[*inside.begin()].node.get();
        const Node::Dependants& holders = node->GetDependants();
        return std::any_of(holders.begin(), holders.end(),
                           [node](const Slot* slot) { return slot->GetOwner() == node; });
    }

    // Every slot of the component that holds a node of the component lets go of it. The nodes
    // stay alive until this object goes, so nothing is destroyed while the lists are walked.
    void Cut(size_t component) {
        for (size_t vertex : Members(component)) {
            Node& node = *vertices[vertex].node;
            const std::vector<Slot*> holders(node.GetDependants().begin(),
                                             node.GetDependants().end());
            for (Slot* slot : holders) {
                if (ComponentOf(slot->GetOwner()) == component) {
                    slot->LetGoOf(&node);
                }
            }
        }
    }

    std::vector<Vertex> vertices;  // in order of discovery, which is each vertex's index
    std::unordered_map<const Node*, size_t> ids;  // each vertex's index
    std::vector<Frame> frames;                    // the path of the current exploration
    std::vector<size_t> open;                     // Tarjan's stack
    // The vertices of each component, components in the order in which they were closed; each
    // component ends at its entry of `componentEnds`.
    std::vector<size_t> members;
    std::vector<size_t> componentEnds;
};

void CutCyclesAmong(const std::vector<NodePtr>& nodes) {
    HoldingComponents graph(nodes.size());
    for (const NodePtr& node : nodes) {
        if (node) {
            graph.Explore(node);
        }
    }
    graph.CutCycles();
}

}  // namespace

void BreakCycles(const std::vector<NodePtr>& nodes, const Node* spare) {
    CutCyclesAmong(spare ? Walk::NotHeldBy(spare, nodes) : nodes);
}
