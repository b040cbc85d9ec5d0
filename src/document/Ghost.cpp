#include "document/Ghost.h"

#include <algorithm>
#include <unordered_map>

#include "core/Logger.h"
#include "graph/MessageQueue.h"
#include "graph/NodeRegistry.h"

namespace {

const SlotName originalName = MakeSlotName("Original");
const SlotName noName = MakeSlotName("");

// The copy `made` holds for `node`, or `node` itself when it has none.
NodePtr Mapped(const std::map<const Node*, NodePtr>& made, const NodePtr& node) {
    auto entry = made.find(node.get());
    return entry == made.end() ? node : entry->second;
}

// One node of the upstream search: which of its dependency slots and connections come next,
// and whether anything seen so far leads to an exposed slot. The search changes nothing, so it
// points at the references the slots hold rather than taking references of its own.
struct SearchFrame {
    const NodePtr* node;
    size_t place;           // the node's place among the visited
    size_t entryIndex = 0;  // among the node's slot entries of every role
    size_t connectionIndex = 0;
    bool leadsToExposed = false;

    // The next upstream node to visit, or null when every slot has been looked at.
    const NodePtr* NextUpstream() {
        const SlotList slots = (*node)->GetDependencySlots();
        while (const Slot* slot = slots.SkipTo(entryIndex)) {
            if (slot->GetGhost()) {
                leadsToExposed = true;  // exposed: the search does not go through it
            } else if (slot->IsMulti()) {
                if (connectionIndex < slot->GetCount()) {
                    return &slot->GetNodes()[connectionIndex++];
                }
            } else if (!slot->IsDefault() && slot->GetDirectNode()) {
                ++entryIndex;
                return &slot->GetDirectNode();
            }
            ++entryIndex;
            connectionIndex = 0;
        }
        return nullptr;
    }
};

}  // namespace

Ghost::Ghost()
    : original(this, originalName, SlotFlags::Named | SlotFlags::Listed),
      resolved(this, noName, SlotFlags::None) {
    HearOnly<Ghost>(Hearing::UpstreamConnection | Hearing::UpstreamGhost | Hearing::ValueRelay |
                    Hearing::OwnConnections);
    Rebuild();
}

Ghost::~Ghost() {
    for (const NodePtr& copy : copies) {
        UntangleCopy(*copy);
    }
}

NodePtr Ghost::Resolve() {
    // Holds a copy or an already resolved node, never a ghost: no chain to follow.
    return resolved.GetDirectNode();
}

void Ghost::OnMessage(const NodeMessage& message) {
    switch (message.type) {
        case MessageType::SlotConnectionChanged:
            if (message.slot == &original) {
                Rebuild();
            }
            break;
        case MessageType::UpstreamConnectionChanged:
        case MessageType::UpstreamGhostChanged:
            if (message.sender && message.sender == original.GetDirectNode()) {
                Rebuild();
            }
            break;
        case MessageType::ValueChanged:
            // Readers hold the ghost, not what it resolves to: they hear of a new value from the
            // ghost. (OutputChanged is passed on by every node.)
            if (message.slot == &resolved) {
                NotifyDependants(MessageType::ValueChanged);
            }
            break;
        default:
            break;
    }
}

void Ghost::CollectNodesToCopy(const NodePtr& node, std::vector<NodePtr>& out) {
    // Each visited node's place in `leads`, which says whether it leads to an exposed slot.
    std::unordered_map<const Node*, size_t> visited;
    std::vector<bool> leads;
    auto visit = [&](const NodePtr* next) {
        visited.emplace(next->get(), leads.size());
        leads.push_back(false);
        return SearchFrame{next, leads.size() - 1};
    };
    std::vector<SearchFrame> stack;
    stack.push_back(visit(&node));
    while (!stack.empty()) {
        if (const NodePtr* next = stack.back().NextUpstream()) {
            const auto found = visited.find(next->get());
            if (found == visited.end()) {
                stack.push_back(visit(next));
            } else if (leads[found->second]) {
                stack.back().leadsToExposed = true;
            }
            continue;
        }
        const SearchFrame done = stack.back();
        stack.pop_back();
        if (done.leadsToExposed) {
            leads[done.place] = true;
            out.push_back(*done.node);
            if (!stack.empty()) {
                stack.back().leadsToExposed = true;
            }
        }
    }
}

void Ghost::Rebuild() {
    // Connecting "Original" asks twice: for the slot's change, then for the upstream message the
    // change itself sends.
    if (KeptItsShape()) {
        return;
    }
    const NodePtr referenced = original.GetDirectNode();
    std::vector<NodePtr> toCopy;
    if (referenced) {
        CollectNodesToCopy(referenced, toCopy);
    }

    ClearSlotLists();
    AddSlot(&original, SlotFlags::Named | SlotFlags::Listed);

    std::set<NodePtr> newCopies;
    CopyMap newCopyOf;
    NodeMap mapped;  // the copies made so far, for connecting the next ones
    for (const NodePtr& node : toCopy) {
        NodePtr copy = KeepOrCreateCopy(node);
        if (!copy) {
            ReportUncopyable(node);  // whatever would use its copy uses the node itself
            continue;
        }
        copy->CloneFrom(node);
        newCopies.insert(copy);
        newCopyOf[node.get()] = CopyEntry{node, copy};
        mapped[node.get()] = copy;
        BindCopySlots(*node, *copy, mapped);
    }

    auto copyOfReferenced = referenced ? mapped.find(referenced.get()) : mapped.end();
    if (copyOfReferenced != mapped.end()) {
        resolved.Connect(copyOfReferenced->second);
    } else {
        resolved.Connect(original.GetNode());
    }

    for (const NodePtr& copy : copies) {
        if (newCopies.count(copy) == 0) {
            UntangleCopy(*copy);
        }
    }
    copies = std::move(newCopies);
    copyOf = std::move(newCopyOf);
    builtAt = Shape{ShapeChanges(), SlotChanges(), MessageQueue::Get().IsBusy()};
    NotifyDependants(MessageType::UpstreamGhostChanged);
}

bool Ghost::KeptItsShape() const {
    return builtAt.known && builtAt.holding == ShapeChanges() && builtAt.slots == SlotChanges();
}

NodePtr Ghost::KeepOrCreateCopy(const NodePtr& node) const {
    auto entry = copyOf.find(node.get());
    if (entry != copyOf.end() && entry->second.original.lock() == node) {
        return entry->second.copy;
    }
    const NodeClass* nodeClass = GetRegistry().FindByType(*node);
    return nodeClass ? nodeClass->Create() : nullptr;
}

void Ghost::BindCopySlots(const Node& node, Node& copy, const NodeMap& made) {
    const SlotList from = node.GetDependencySlots();
    const SlotList to = copy.GetDependencySlots();
    // AddSlot below registers slots of this ghost, not of `copy`: both lists stay as they are.
    for (auto sourceAt = from.begin(), targetAt = to.begin();
         sourceAt != from.end() && targetAt != to.end(); ++sourceAt, ++targetAt) {
        Slot& source = **sourceAt;
        Slot& target = **targetAt;
        if (source.GetGhost()) {
            AddSlot(&target, kInputSlot);
            // A kept copy still sharing the original's default returns to its own.
            if (source.IsDefault() && target.GetDirectNode() == source.GetDirectNode()) {
                target.DisconnectAll(true);
            }
        } else if (source.IsMulti()) {
            const std::vector<NodePtr> held = source.GetNodes();
            for (const NodePtr& upstream : held) {
                target.Connect(Mapped(made, upstream));
            }
        } else {
            target.Connect(Mapped(made, source.GetDirectNode()));
        }
    }
}

void Ghost::UntangleCopy(Node& copy) {
    const std::vector<Slot*> slots = copy.GetDependencySlots().ToVector();
    for (Slot* slot : slots) {
        slot->DisconnectAll(false);
    }
}

void Ghost::ReportUncopyable(const NodePtr& node) {
    const bool known = std::any_of(reported.begin(), reported.end(),
                                   [&](const auto& entry) { return entry.lock() == node; });
    if (known) {
        return;
    }
    reported.push_back(node);
    Log(LogLevel::Error, LOG_PREFIX,
        "Cannot copy \"%s\" on the way to an exposed slot: a ghost cannot be copied; the node "
        "itself is used in place of its copy.",
        DescribeNode(*node).c_str());
}
