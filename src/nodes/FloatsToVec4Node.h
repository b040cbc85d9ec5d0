#pragma once

#include "graph/ValueSlot.h"
#include "nodes/OperatorNode.h"

// Builds a Vec4 from the floats on "X", "Y", "Z" and "W".
class FloatsToVec4Node : public OperatorNode<ValueType::Vec4> {
public:
    FloatsToVec4Node();

    void Operate() override;

    ValueSlot<ValueType::Float>& X() { return x; }
    ValueSlot<ValueType::Float>& Y() { return y; }
    ValueSlot<ValueType::Float>& Z() { return z; }
    ValueSlot<ValueType::Float>& W() { return w; }

private:
    ValueSlot<ValueType::Float> x;
    ValueSlot<ValueType::Float> y;
    ValueSlot<ValueType::Float> z;
    ValueSlot<ValueType::Float> w;
};
