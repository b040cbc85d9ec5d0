#pragma once

#include "graph/ValueSlot.h"
#include "nodes/OperatorNode.h"

// Passes the float on "X" through.
class FloatToFloatNode : public OperatorNode<ValueType::Float> {
public:
    FloatToFloatNode();

    void Operate() override;

    ValueSlot<ValueType::Float>& X() { return x; }

private:
    ValueSlot<ValueType::Float> x;
};
