#pragma once

#include "graph/ValueNode.h"
#include "graph/ValueSlot.h"

// Outputs A × B + C: the product rounded to a 32-bit float first, then the sum (never one fused
// multiply-add, which would round once and give other results).
class MaddNode : public ValueNode<ValueType::Float> {
public:
    MaddNode();

    const float* GetValue() override;
    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    ValueSlot<ValueType::Float>& A() { return a; }
    ValueSlot<ValueType::Float>& B() { return b; }
    ValueSlot<ValueType::Float>& C() { return c; }

private:
    ValueSlot<ValueType::Float> a;
    ValueSlot<ValueType::Float> b;
    ValueSlot<ValueType::Float> c;
    float output = 1.0f;
};
