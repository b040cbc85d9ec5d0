#pragma once

#include "graph/ValueSlot.h"
#include "nodes/OperatorNode.h"

// Builds a Vec3 from the floats on "X", "Y" and "Z".
class FloatsToVec3Node : public OperatorNode<ValueType::Vec3> {
public:
    FloatsToVec3Node();

    void Operate() override;

    ValueSlot<ValueType::Float>& X() { return x; }
    ValueSlot<ValueType::Float>& Y() { return y; }
    ValueSlot<ValueType::Float>& Z() { return z; }

private:
    ValueSlot<ValueType::Float> x;
    ValueSlot<ValueType::Float> y;
    ValueSlot<ValueType::Float> z;
};
