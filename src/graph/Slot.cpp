/*
 * Connects nodes through slots and keeps both ends in step: a slot holds a shared reference to a
 * node, and the node lists the slot among its dependants. Each change of connection updates both
 * sides, then normally posts a message to the slot's owner. Nodes let go of pass through one
 * shared worklist, so that long chains are destroyed in a loop. Single and multi slots share the
 * same methods but store what they hold in different members of a union, so `multi` is tested
 * before either is touched.
 */
#include "graph/Slot.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/Logger.h"
#include "graph/MessageQueue.h"

namespace {

// Destroying a node destroys its slots, which release what they hold, which may destroy further
// nodes. Releasing through one worklist keeps a long chain of nodes from recursing once per node.
// The worklist is never destroyed: nodes held by static objects are released at exit.
void Release(NodePtr node) {
    static auto* worklist = new std::vector<NodePtr>();
    static bool releasing = false;
    worklist->push_back(std::move(node));
    if (releasing) {
        return;
    }
    releasing = true;
    while (!worklist->empty()) {
        // Moved out of the list before it is reset, because the node's destructor may push more
        // entries and reallocate the list. In a chain A, B, C, destroying A pushes B through a
        // nested call that returns at once; this loop then destroys B, which pushes C.
        NodePtr next = std::move(worklist->back());
        worklist->pop_back();
        next.reset();
    }
    releasing = false;
}

}  // namespace

const std::vector<NodePtr> Slot::kNone;
const NodePtr Slot::kNoNode;

Slot::Slot(Node* owner, SlotName name, SlotFlags flags)
    : owner(owner), name(std::move(name)), multi(HasFlags(flags, SlotFlags::Multi)) {
    if (multi) {
        held.list = new std::vector<NodePtr>();
    } else {
        new (&held.node) NodePtr();
    }
    owner->LinkSlot(this);
    owner->AddSlot(this, flags);
}

Slot::~Slot() {
    if (multi) {
        for (NodePtr& node : *held.list) {
            // The node is left while this reference still keeps it alive; Release may destroy it.
            Leave(node.get());
            Release(std::move(node));
        }
        delete held.list;
    } else {
        LeaveHeld();
        held.node.~NodePtr();
    }
    owner->UnlinkSlot(this);
}

// Only for multi slots, as it reads the list unconditionally. With 1000 connections here and 2
// dependants on the node, the 2 are searched. Both searches agree only as long as every change to
// the list is matched by AddDependant or Leave.
bool Slot::Holds(const Node& node) const {
    const Node::Dependants& holders = node.GetDependants();
    const std::vector<NodePtr>& connections = *held.list;
    if (holders.size() < connections.size()) {
        return std::find(holders.begin(), holders.end(), this) != holders.end();
    }
    return std::any_of(connections.begin(), connections.end(),
                       [&node](const NodePtr& held) { return held.get() == &node; });
}

void Slot::Reserve(size_t more) {
    if (!multi) {
        return;
    }
    std::vector<NodePtr>& list = *held.list;
    if (list.size() + more > list.capacity()) {
        // With 10 held, a capacity of 16 and 10 more wanted, 20 exceeds 16 and 32 are reserved.
        list.reserve(std::max(list.size() + more, 2 * list.capacity()));
    }
}

// On a single slot, null empties it, and connecting the node it already holds succeeds without a
// message. A refused node leaves the slot as it was.
bool Slot::Connect(const NodePtr& node) {
    if (node && !Accepts(node)) {
        return false;
    }
    if (multi) {
        if (!node || Holds(*node)) {
            return false;
        }
        held.list->push_back(node);
        node->AddDependant(this);
        PostToOwner(node);
        return true;
    }
    if (node == held.node) {
        return true;
    }
    LeaveHeld();
    Hold(node);
    PostToOwner(node);
    return true;
}

void Slot::Disconnect(const NodePtr& node) {
    if (!multi) {
        DisconnectAll(true);
        return;
    }
    std::vector<NodePtr>& connections = *held.list;
    auto entry = std::find(connections.begin(), connections.end(), node);
    if (entry == connections.end()) {
        Log(LogLevel::Error, FixedPrefix::kSlotDisconnect127, "Node was not found.");
        return;
    }
    // This local reference keeps the node alive after its entry is erased, until Leave has taken
    // the slot off its dependants.
    NodePtr released = std::move(*entry);
    connections.erase(entry);
    Leave(released.get());
    Release(std::move(released));
    PostToOwner(node);
}

void Slot::DisconnectAll(bool notify) {
    if (multi) {
        // The whole list is taken out first, so the slot already counts as empty while nodes are
        // being destroyed.
        std::vector<NodePtr> released = std::move(*held.list);
        held.list->clear();
        for (NodePtr& node : released) {
            Leave(node.get());
            Release(std::move(node));
        }
    } else {
        LeaveHeld();
    }
    if (notify) {
        PostToOwner(nullptr);
    }
}

void Slot::LetGoOf(const Node* node) {
    if (!multi) {
        if (node != nullptr && held.node.get() == node) {
            // A virtual call, so a derived slot's own way of emptying applies here too.
            DisconnectAll(false);
        }
        return;
    }
    std::vector<NodePtr>& connections = *held.list;
    auto entry = std::find_if(connections.begin(), connections.end(),
                              [node](const NodePtr& other) { return other.get() == node; });
    if (entry != connections.end()) {
        NodePtr released = std::move(*entry);
        connections.erase(entry);
        Leave(released.get());
        Release(std::move(released));
    }
}

bool Slot::Accepts(const NodePtr&) const {
    return true;
}

bool Slot::AcceptsType(ValueType) const {
    return true;
}

NodePtr Slot::GetNode() const {
    const NodePtr& held = GetDirectNode();
    return held ? held->Resolve() : nullptr;
}

void Slot::SetGhost(bool flag) {
    ghost = flag;
    Node::NoteShapeChange();
    owner->PostMessage(MessageType::SlotGhostChanged, this, nullptr);
}

void Slot::Hold(const NodePtr& node) {
    held.node = node;
    if (node) {
        node->AddDependant(this);
    }
}

void Slot::LeaveHeld() {
    if (held.node) {
        Leave(held.node.get());
        // Moving into the parameter of Release empties the slot before any destructor runs.
        Release(std::move(held.node));
        held.node = nullptr;
    }
}

void Slot::PostToOwner(const NodePtr& sender) {
    if (!owner->HearsConnectionChangeOf(*this)) {
        // Still a change of a slot: a message passed on after it travels the whole way again.
        MessageQueue::Get().OpenGeneration();
        return;
    }
    owner->PostMessage(MessageType::SlotConnectionChanged, this, sender);
}

void Slot::TellOwner(MessageType type) {
    owner->PostMessage(type, this, nullptr);
}

bool Slot::OwnerWouldHear(MessageType type) const {
    // The weak reference is expired while no shared_ptr owns the owner, as during its constructor
    // and destructor; the answer is then false and ShouldTell is not asked.
    return !owner->weak_from_this().expired() && owner->ShouldTell(*owner, type);
}
