#include "graph/Node.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graph/MessageQueue.h"
#include "graph/Slot.h"
#include "graph/SlotName.h"

// What only the editor reads, made when first set: a value slot's default node never needs it.
struct Node::EditorData {
    Vec2 position;
    uint64_t tag = 0;
    std::string name;
};

namespace {

constexpr uint8_t Bits(Hearing hearing) {
    return static_cast<uint8_t>(hearing);
}

// What travels through any node to the nodes below it: the types its generic handling passes on.
constexpr uint8_t kPassedOnByEveryNode =
    Bits(Hearing::UpstreamConnection | Hearing::UpstreamGhost | Hearing::Output);

// The Hearing bits that make a message of `type` worth delivering; 0 for the types every node
// must be sent (slot changes, which every node handles, and the types of node classes).
uint8_t HearingOf(MessageType type) {
    switch (type) {
        case MessageType::UpstreamConnectionChanged:
            return Bits(Hearing::UpstreamConnection);
        case MessageType::UpstreamGhostChanged:
            return Bits(Hearing::UpstreamGhost);
        case MessageType::ValueChanged:
            return Bits(Hearing::Value | Hearing::ValueAsInvalidation);
        case MessageType::OutputChanged:
            return Bits(Hearing::Output);
        case MessageType::NameChanged:
            return Bits(Hearing::Name);
        default:
            return 0;
    }
}

// The classes that declared their hearing (Node::HearOnly), numbered from 1.
std::vector<const std::type_info*>& HearingClasses() {
    static auto* classes = new std::vector<const std::type_info*>();  // filled during start-up
    return *classes;
}

// Counts every slot that let go of a node, so that a walk over a copy of a dependants list
// knows when it may trust the copy.
uint64_t dependantsRemoved = 0;

uint64_t slotChanges = 0;   // Node::SlotChanges
uint64_t shapeChanges = 0;  // Node::ShapeChanges

// The copies of dependants lists that walks outside a drain take, reused from walk to walk.
class SnapshotPool {
public:
    std::vector<Slot*>& Take() {
        if (used == buffers.size()) {
            buffers.emplace_back(std::make_unique<std::vector<Slot*>>());
        }
        return *buffers[used++];
    }
    void Give() { buffers[--used]->clear(); }

private:
    std::vector<std::unique_ptr<std::vector<Slot*>>> buffers;
    size_t used = 0;
};

SnapshotPool& Snapshots() {
    static auto* pool = new SnapshotPool();  // used while static nodes are released at exit
    return *pool;
}

}  // namespace

Node::Node()
    : ready(true),
      clean(false),
      evaluating(false),
      valueNewsWaiting(false),
      hearing(Bits(Hearing::Everything)) {}

Node::~Node() = default;

NodePtr Node::Resolve() {
    return weak_from_this().lock();
}

void Node::CloneFrom(const NodePtr&) {}

void Node::OnMessage(const NodeMessage&) {}

Node::EditorData& Node::Editor() {
    if (!editor) {
        editor = std::make_unique<EditorData>();
    }
    return *editor;
}

void Node::SetName(std::string_view text) {
    Editor().name.assign(text.data(), text.size());  // safe when `text` lies in the old name
    PostNameChangedToSelf();
}

void Node::PostNameChangedToSelf() {
    // The message is the node's own: only a class that hears names can react to it. Every entry of
    // a document names its node, and most classes do not.
    if ((Reach() & Bits(Hearing::Name)) != 0) {
        PostMessage(MessageType::NameChanged, nullptr, nullptr);
    }
}

std::string_view Node::GetName() const {
    return editor ? std::string_view(editor->name) : std::string_view();
}

void Node::SetPosition(float x, float y) {
    Editor().position = Vec2{std::floor(x), std::floor(y)};
}

Vec2 Node::GetPosition() const {
    return editor ? editor->position : Vec2{};
}

void Node::SetTag(uint64_t value) {
    Editor().tag = value;
    PostNameChangedToSelf();
    NotifyDependants(MessageType::NameChanged);
}

uint64_t Node::GetTag() const {
    return editor ? editor->tag : 0;
}

void Node::AddSlot(Slot* slot, SlotFlags flags) {
    static_assert(alignof(Slot) > SlotList::kRoleBits,
                  "the roles live in a slot address's low bits");
    const uintptr_t roles = SlotList::RoleBits(flags);
    if (roles != 0) {
        slotEntries.push_back(reinterpret_cast<uintptr_t>(slot) | roles);
        ++slotChanges;
    }
}

void Node::ClearSlotLists() {
    slotEntries.clear();
    ++slotChanges;
}

uint64_t Node::SlotChanges() {
    return slotChanges;
}

uint64_t Node::ShapeChanges() {
    return shapeChanges;
}

void Node::NoteShapeChange() {
    ++shapeChanges;
}

Slot* Node::FindSlot(std::string_view text) const {
    const SlotList named(slotEntries, SlotFlags::Named);
    const std::string* key = nullptr;
    Slot* found = nullptr;
    for (Slot* slot : named) {
        if (key == nullptr && slot->GetName() == text) {
            key = slot->GetNameObject().get();
        }
        if (key != nullptr && slot->GetNameObject().get() == key) {
            found = slot;
        }
    }
    return found;
}

void Node::LinkSlot(Slot* slot) {
    slot->nextOfOwner = firstSlot;
    firstSlot = slot;
}

void Node::UnlinkSlot(Slot* slot) {
    ++slotChanges;
    Slot** link = &firstSlot;
    while (*link != slot) {
        link = &(*link)->nextOfOwner;
    }
    *link = slot->nextOfOwner;
}

void Node::AppendHeld(std::vector<Node*>& out) const {
    for (const Slot* slot = firstSlot; slot; slot = slot->nextOfOwner) {
        if (slot->GetHeld()) {
            out.push_back(slot->GetHeld().get());
        }
        for (const NodePtr& held : slot->GetNodes()) {
            out.push_back(held.get());
        }
    }
}

void Node::AddDependant(Slot* slot) {
    ++shapeChanges;
    dependants.push_back(slot);
    HeardBelow(this, slot->GetOwner()->Reach());
}

void Node::RemoveDependant(Slot* slot) {
    // A slot holds a node at most once. Slots go in the order of their coming (a document's nodes
    // released in load order) or in the reverse order, so the search runs from both ends at once:
    // releasing every holder of a node held many times over is then linear in the search.
    const size_t count = dependants.size();
    for (size_t front = 0, back = count; front < back; ++front) {
        --back;
        const size_t found = dependants[front] == slot  ? front
                             : dependants[back] == slot ? back
                                                        : count;
        if (found != count) {
            ++shapeChanges;
            dependants.erase(dependants.begin() + found);
            ++dependantsRemoved;
            return;
        }
    }
}

bool Node::HasDependant(const Slot* slot) const {
    return std::find(dependants.begin(), dependants.end(), slot) != dependants.end();
}

uint8_t Node::RegisterHearingClass(const std::type_info& declaring) {
    std::vector<const std::type_info*>& classes = HearingClasses();
    if (classes.size() >= 255) {
        return 0;
    }
    classes.push_back(&declaring);
    return static_cast<uint8_t>(classes.size());
}

void Node::SettleHearing() const {
    if (typeid(*this) != *HearingClasses()[hearingDeclaredBy - 1u]) {
        hearing = Bits(Hearing::Everything);
    }
    hearingDeclaredBy = 0;
}

uint8_t Node::Reach() const {
    if (hearingDeclaredBy != 0) {
        SettleHearing();
    }
    uint8_t through = kPassedOnByEveryNode;
    if ((hearing & Bits(Hearing::ValueAsInvalidation)) != 0) {
        through |= Bits(Hearing::Value);  // it passes ValueChanged on
    }
    if ((hearing & Bits(Hearing::ValueRelay)) != 0) {
        through |= Bits(Hearing::Value | Hearing::ValueAsInvalidation);
    }
    return hearing | (heardBelow & through);
}

bool Node::Widen(Node* node, uint8_t hearing) {
    if ((node->heardBelow | hearing) == node->heardBelow) {
        return false;
    }
    const uint8_t before = node->Reach();
    node->heardBelow |= hearing;
    return node->Reach() != before;
}

void Node::HeardBelow(Node* node, uint8_t hearing) {
    // Usually nothing new passes through the node to what it holds, and nothing is walked.
    if (Widen(node, hearing)) {
        SpreadHeardBelow(node);
    }
}

void Node::SpreadHeardBelow(Node* node) {
    // Each node's mark only grows, a bit at a time at most: the walks over all connections of
    // a document add up to a few times its number of connections.
    static auto* pending = new std::vector<Node*>();  // reused; nothing here re-enters
    static auto* held = new std::vector<Node*>();
    pending->push_back(node);
    while (!pending->empty()) {
        Node* widened = pending->back();
        pending->pop_back();
        const uint8_t reach = widened->Reach();
        held->clear();  // a default node not made yet is made with the mark
        widened->AppendHeld(*held);
        for (Node* below : *held) {
            if (Widen(below, reach)) {
                pending->push_back(below);
            }
        }
    }
}

bool Node::HearsConnectionChangeOf(const Slot& slot) const {
    return !slot.IsMulti() || ReadinessFollowsSlots() ||
           (Reach() & Bits(Hearing::OwnConnections | Hearing::UpstreamConnection)) != 0;
}

bool Node::ReadinessFollowsSlots() const {
    const SlotList slots = GetDependencySlots();
    return std::any_of(slots.begin(), slots.end(),
                       [](const Slot* slot) { return !slot->IsMulti(); });
}

NodePtr Node::SelfReference() {
    return weak_from_this().lock();
}

bool Node::PostMessage(MessageType type, Slot* slot, const NodePtr& sender) {
    NodePtr self = SelfReference();
    if (!self) {
        return false;  // still being constructed, or already being destroyed
    }
    return MessageQueue::Get().Post(NodeMessage{sender, std::move(self), slot, type});
}

bool Node::MayPassOn(MessageType type) {
    MessageQueue& queue = MessageQueue::Get();
    if (queue.Handling() != this) {
        queue.OpenGeneration();
        return true;
    }
    const auto index = static_cast<uint32_t>(type);
    const uint64_t bit = uint64_t{1} << (index < 8 ? index : 0);
    const uint64_t generation = queue.Generation();
    if ((passedOn >> 8) != generation) {
        passedOn = generation << 8;
    }
    if ((passedOn & bit) != 0) {
        return false;  // already passed on: what follows has heard since nothing changed
    }
    passedOn |= bit;
    return true;
}

void Node::NotifyDependants(MessageType type) {
    if (MayPassOn(type)) {
        Tell(type);
    }
}

bool Node::ShouldTell(const Node& owner, MessageType type) const {
    const uint8_t wanted = HearingOf(type);
    if (wanted == 0) {
        return true;
    }
    const uint8_t reach = owner.Reach();
    if ((reach & wanted) == 0) {
        return false;
    }
    const uint8_t invalidation = Bits(Hearing::ValueAsInvalidation);
    if (type == MessageType::ValueChanged && (reach & Bits(Hearing::Value)) == 0 &&
        (owner.hearing & invalidation) != 0) {
        return !owner.valueNewsWaiting && (owner.clean || !owner.ready);
    }
    return true;
}

void Node::Tell(MessageType type) {
    const MessageQueue& queue = MessageQueue::Get();
    // Taken at the first delivery: many messages reach no one who has not heard them already.
    NodePtr self;
    if (queue.IsBusy()) {
        // Posts only queue while a drain runs: the list stays as it is while it is walked.
        for (Slot* slot : dependants) {
            if (ShouldTell(*slot->GetOwner(), type)) {
                Deliver(*slot, type, self);
            }
        }
        return;
    }
    // Each post is handled at once and may disconnect or destroy the slots still to come: walk a
    // copy and tell only slots that still hold this node.
    std::vector<Slot*>& snapshot = Snapshots().Take();
    snapshot.assign(dependants.begin(), dependants.end());
    const uint64_t removedBefore = dependantsRemoved;
    for (Slot* slot : snapshot) {
        if (dependantsRemoved != removedBefore && !HasDependant(slot)) {
            continue;
        }
        if (ShouldTell(*slot->GetOwner(), type)) {
            Deliver(*slot, type, self);
        }
    }
    Snapshots().Give();
}

void Node::Deliver(Slot& slot, MessageType type, NodePtr& self) {
    if (!self) {
        self = SelfReference();
    }
    Node* owner = slot.GetOwner();
    if (!owner->PostMessage(type, &slot, self)) {
        return;
    }
    if (type == MessageType::ValueChanged) {
        owner->valueNewsWaiting = true;
    }
}

void Node::RecomputeReady() {
    const SlotList slots = GetDependencySlots();
    ready = std::none_of(slots.begin(), slots.end(), [](const Slot* slot) {
        if (slot->IsMulti()) {
            return false;
        }
        // A value slot without a held node is on a default node not made yet. A value node
        // stands for itself: only other nodes need resolving.
        const NodePtr& held = slot->GetHeld();
        if (!held) {
            return !slot->IsDefault();
        }
        return held->GetValueType() == ValueType::None && held->Resolve() == nullptr;
    });
}

void Node::HandleMessage(const NodeMessage& message) {
    if (message.type == MessageType::ValueChanged) {
        valueNewsWaiting = false;
    }
    switch (message.type) {
        case MessageType::SlotConnectionChanged:
            RecomputeReady();
            if ((Reach() & Bits(Hearing::UpstreamConnection)) != 0) {
                PostMessage(MessageType::UpstreamConnectionChanged, message.slot, message.sender);
            }
            break;
        case MessageType::SlotGhostChanged:
            if ((Reach() & Bits(Hearing::UpstreamGhost)) != 0) {
                PostMessage(MessageType::UpstreamGhostChanged, message.slot, message.sender);
            }
            break;
        case MessageType::UpstreamConnectionChanged:
        case MessageType::UpstreamGhostChanged:
        case MessageType::OutputChanged:
            NotifyDependants(message.type);
            break;
        default:
            break;
    }
    OnMessage(message);
}

void Node::DisconnectDependants() {
    NodePtr self = weak_from_this().lock();
    while (!dependants.empty()) {
        const size_t before = dependants.size();
        dependants.front()->Disconnect(self);
        if (dependants.size() == before) {
            // A slot that cannot let go (a value slot holding this node as its own default)
            // would otherwise keep the loop going forever.
            RemoveDependant(dependants.front());
        }
    }
}
