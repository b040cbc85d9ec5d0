/*
 * Declares a node that keeps its own copy of one input float, refreshed by Operate.
 */
#pragma once

#include "graph/ValueNode.h"
#include "graph/ValueSlot.h"

// Passes the float on "X" through.
class FloatToFloatNode : public ValueNode<ValueType::Float> {
public:
    FloatToFloatNode();

    const float* GetValue() override;
    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    ValueSlot<ValueType::Float>& X() { return x; }

private:
    ValueSlot<ValueType::Float> x;
    // Stays 0 until the first Operate.
    float output = 0.0f;
};
