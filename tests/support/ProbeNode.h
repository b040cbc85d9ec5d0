#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/Node.h"
#include "graph/Slot.h"
#include "graph/ValueSlot.h"

// A node for graph tests. It records the messages it handles and its Operate calls, and grows
// slots on request (owned by the node, registered in creation order). Like a computing node, it
// clears `clean` and notifies ValueChanged on SlotConnectionChanged and ValueChanged.
class ProbeNode : public Node {
public:
    struct Received {
        MessageType type;
        Slot* slot;
        Node* sender;
    };

    // `operations`: a log shared by several probes, to which Operate appends the node's name.
    explicit ProbeNode(std::vector<std::string>* operations = nullptr) : operations(operations) {}

    static std::shared_ptr<ProbeNode> Make(const std::string& name,
                                           std::vector<std::string>* operations = nullptr);

    Slot& AddSlot(const std::string& slotName, SlotFlags flags = kInputSlot);
    template <ValueType N>
    ValueSlot<N>& AddValueSlot(const std::string& slotName) {
        auto slot =
            std::make_unique<ValueSlot<N>>(this, MakeSlotName(slotName.c_str()), kInputSlot);
        auto& result = *slot;
        ownedSlots.push_back(std::move(slot));
        return result;
    }

    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    size_t CountReceived(MessageType type) const;

    std::vector<Received> received;
    int operateCount = 0;
    bool reactsToChanges = true;
    std::function<void(const NodeMessage&)> onMessage;  // runs after the message is recorded

private:
    std::vector<std::string>* operations;
    std::vector<std::unique_ptr<Slot>> ownedSlots;
};

// Stands for another node the way a ghost does: Resolve gives `target`, which may be null.
class StandInNode : public Node {
public:
    NodePtr Resolve() override { return target; }
    bool IsGhost() const override { return true; }
    NodePtr target;
};
