#pragma once

#include "graph/Evaluate.h"
#include "graph/ValueNode.h"

// Base of the operator nodes: a value node whose output its Operate computes from its value
// slots. A new connection or a new input value makes it out of date and is passed on downstream
// as ValueChanged; the output is recomputed only when read. Each class declares in its
// constructor that it hears ValueChanged only as invalidation.
template <ValueType N>
class OperatorNode : public ValueNode<N> {
public:
    const ValueOf<N>* GetValue() override {
        Evaluate(this);
        return &output;
    }

    void OnMessage(const NodeMessage& message) override {
        if (message.type == MessageType::SlotConnectionChanged ||
            message.type == MessageType::ValueChanged) {
            this->clean = false;
            this->NotifyDependants(MessageType::ValueChanged);
        }
    }

protected:
    ValueOf<N> output{};
};
