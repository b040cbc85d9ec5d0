/*
 * Declares a node that stores the vector built from three float slots, refreshed by Operate.
 */
#pragma once

#include "graph/ValueNode.h"
#include "graph/ValueSlot.h"

// Builds a Vec3 from the floats on "X", "Y" and "Z".
class FloatsToVec3Node : public ValueNode<ValueType::Vec3> {
public:
    FloatsToVec3Node();

    const Vec3* GetValue() override;
    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    ValueSlot<ValueType::Float>& X() { return x; }
    ValueSlot<ValueType::Float>& Y() { return y; }
    ValueSlot<ValueType::Float>& Z() { return z; }

private:
    // Members are constructed in declaration order, so this order makes X, Y, Z the order of
    // evaluation.
    ValueSlot<ValueType::Float> x;
    ValueSlot<ValueType::Float> y;
    ValueSlot<ValueType::Float> z;
    Vec3 output;
};
