/*
 * Declares a node that stores the vector built from four float slots, refreshed by Operate.
 */
#pragma once

#include "graph/ValueNode.h"
#include "graph/ValueSlot.h"

// Builds a Vec4 from the floats on "X", "Y", "Z" and "W".
class FloatsToVec4Node : public ValueNode<ValueType::Vec4> {
public:
    FloatsToVec4Node();

    const Vec4* GetValue() override;
    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    ValueSlot<ValueType::Float>& X() { return x; }
    ValueSlot<ValueType::Float>& Y() { return y; }
    ValueSlot<ValueType::Float>& Z() { return z; }
    ValueSlot<ValueType::Float>& W() { return w; }

private:
    // The slots register as they are constructed, so reordering these members would change the
    // order of evaluation and traversal from X, Y, Z, W.
    ValueSlot<ValueType::Float> x;
    ValueSlot<ValueType::Float> y;
    ValueSlot<ValueType::Float> z;
    ValueSlot<ValueType::Float> w;
    Vec4 output;
};
