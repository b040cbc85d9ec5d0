/*
 * Logs what a graph does to the node: OnMessage stores each message, then reacts to it, then runs
 * the test's hook, while Operate counts its calls.
 */
#include "ProbeNode.h"

std::shared_ptr<ProbeNode> ProbeNode::Make(const std::string& name,
                                           std::vector<std::string>* operations) {
    auto node = std::make_shared<ProbeNode>(operations);
    node->SetName(name);
    // Drops whatever was recorded while the node was named, so that a test starts from no
    // messages.
    node->received.clear();
    return node;
}

Slot& ProbeNode::AddSlot(const std::string& slotName, SlotFlags flags) {
    // Each slot is allocated on its own, so the returned reference stays valid when the vector
    // grows.
    ownedSlots.push_back(std::make_unique<Slot>(this, MakeSlotName(slotName.c_str()), flags));
    return *ownedSlots.back();
}

void ProbeNode::Operate() {
    ++operateCount;
    if (operations != nullptr) {
        operations->emplace_back(GetName());
    }
}

void ProbeNode::OnMessage(const NodeMessage& message) {
    received.push_back(Received{message.type, message.slot, message.sender.get()});
    if (reactsToChanges && (message.type == MessageType::SlotConnectionChanged ||
                            message.type == MessageType::ValueChanged)) {
        // Cleared before notifying, so that a dependant that looks back at once finds the probe
        // unclean.
        clean = false;
        NotifyDependants(MessageType::ValueChanged);
    }
    if (onMessage) {
        onMessage(message);
    }
}

size_t ProbeNode::CountReceived(MessageType type) const {
    size_t count = 0;
    for (const Received& message : received) {
        count += message.type == type ? 1 : 0;
    }
    return count;
}
