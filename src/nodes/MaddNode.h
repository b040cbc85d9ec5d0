#pragma once

#include "graph/ValueSlot.h"
#include "nodes/OperatorNode.h"

// Outputs A × B + C: the product rounded to a 32-bit float first, then the sum (never one fused
// multiply-add, which would round once and give other results).
class MaddNode : public OperatorNode<ValueType::Float> {
public:
    MaddNode();

    void Operate() override;

    ValueSlot<ValueType::Float>& A() { return a; }
    ValueSlot<ValueType::Float>& B() { return b; }
    ValueSlot<ValueType::Float>& C() { return c; }

private:
    ValueSlot<ValueType::Float> a;
    ValueSlot<ValueType::Float> b;
    ValueSlot<ValueType::Float> c;
};
