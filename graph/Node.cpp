/*
 * Keeps a node's slot lists and moves change messages through the graph. A slot's change reaches
 * its owner through the message queue; HandleMessage turns it into an upstream message to the same
 * node, and handling that one tells the dependants, so news travels downstream one node at a time.
 * MayPassOn compares generation marks to stop it circling in a cycle of connections.
 */
#include "graph/Node.h"

#include <algorithm>
#include <cmath>

#include "graph/MessageQueue.h"
#include "graph/Slot.h"

NodePtr Node::Resolve() {
    return weak_from_this().lock();
}

void Node::CloneFrom(const NodePtr&) {}

void Node::OnMessage(const NodeMessage&) {}

void Node::SetName(const std::string& text) {
    name = text;
    PostMessage(MessageType::NameChanged, nullptr, nullptr);
}

void Node::SetPosition(float x, float y) {
    // Floor rounds towards negative infinity: (-0.5, 2.7) is stored as (-1, 2).
    position = Vec2{std::floor(x), std::floor(y)};
}

// Unlike SetName, this tells the dependants too, and they hear of it as NameChanged.
void Node::SetTag(uint64_t value) {
    tag = value;
    PostMessage(MessageType::NameChanged, nullptr, nullptr);
    NotifyDependants(MessageType::NameChanged);
}

void Node::AddSlot(Slot* slot, SlotFlags flags) {
    if (HasFlags(flags, SlotFlags::Dependency)) {
        dependencySlots.push_back(slot);
    }
    if (HasFlags(flags, SlotFlags::Listed)) {
        listedSlots.push_back(slot);
    }
    if (HasFlags(flags, SlotFlags::Named)) {
        // Names are matched by address here, while FindSlot compares text. Registering a slot
        // under the same shared name object replaces the old slot but keeps its place in the
        // order; an equal text in another object gets an entry of its own.
        const std::string* key = slot->GetNameObject().get();
        auto entry = std::find_if(namedSlots.begin(), namedSlots.end(),
                                  [key](const auto& named) { return named.first == key; });
        if (entry != namedSlots.end()) {
            entry->second = slot;
        } else {
            namedSlots.emplace_back(key, slot);
        }
    }
}

void Node::ClearSlotLists() {
    dependencySlots.clear();
    namedSlots.clear();
    listedSlots.clear();
}

Slot* Node::FindSlot(std::string_view text) const {
    for (const auto& [key, slot] : namedSlots) {
        if (*key == text) {
            return slot;
        }
    }
    return nullptr;
}

// Removes all entries of the slot at once; a slot that is not in the list changes nothing.
void Node::RemoveDependant(Slot* slot) {
    dependants.erase(std::remove(dependants.begin(), dependants.end(), slot), dependants.end());
}

bool Node::HasDependant(const Slot* slot) const {
    return std::find(dependants.begin(), dependants.end(), slot) != dependants.end();
}

void Node::PostMessage(MessageType type, Slot* slot, const NodePtr& sender) {
    NodePtr self = weak_from_this().lock();
    if (!self) {
        return;  // still being constructed, or already being destroyed
    }
    MessageQueue::Get().Post(NodeMessage{sender, std::move(self), slot, type});
}

bool Node::MayPassOn(MessageType type) {
    MessageQueue& queue = MessageQueue::Get();
    // News of the node's own sets no mark. If it comes back round a cycle, this node passes it on
    // once more, and it stops at the next node that has marked it.
    if (queue.Handling() != this) {
        queue.OpenGeneration();
        return true;
    }
    const auto index = static_cast<uint32_t>(type);
    uint64_t& mark = passedOn[index < passedOn.size() ? index : 0];
    // With the mark and the generation both at 5 the news stops here; once a slot change opens
    // generation 6, the same type passes again.
    if (mark == queue.Generation()) {
        return false;  // already passed on: what follows has heard since nothing changed
    }
    mark = queue.Generation();
    return true;
}

void Node::NotifyDependants(MessageType type) {
    if (!MayPassOn(type)) {
        return;
    }
    NodePtr self = weak_from_this().lock();
    const std::vector<Slot*> snapshot = dependants;
    for (Slot* slot : snapshot) {
        // A post made outside a drain is handled at once and may disconnect or destroy the
        // slots still to come; only slots that still hold this node are told.
        if (HasDependant(slot)) {
            slot->GetOwner()->PostMessage(type, slot, self);
        }
    }
}

void Node::RecomputeReady() {
    // An empty multi slot does not hold the node back; one empty single slot is enough to make it
    // not ready.
    ready = std::none_of(dependencySlots.begin(), dependencySlots.end(), [](const Slot* slot) {
        return !slot->IsMulti() && slot->GetNode() == nullptr;
    });
}

void Node::HandleMessage(const NodeMessage& message) {
    switch (message.type) {
        case MessageType::SlotConnectionChanged:
            RecomputeReady();
            // Queued to this node instead of sent to the dependants at once, so messages already
            // waiting are handled first.
            PostMessage(MessageType::UpstreamConnectionChanged, message.slot, message.sender);
            break;
        case MessageType::SlotGhostChanged:
            PostMessage(MessageType::UpstreamGhostChanged, message.slot, message.sender);
            break;
        case MessageType::UpstreamConnectionChanged:
        case MessageType::UpstreamGhostChanged:
        case MessageType::OutputChanged:
            NotifyDependants(message.type);
            break;
        default:
            break;
    }
    // Runs last, so after a connection change an override already sees the recomputed `ready`.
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
