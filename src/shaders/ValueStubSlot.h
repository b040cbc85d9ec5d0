#pragma once

#include "graph/ValueSlot.h"
#include "shaders/StubNode.h"

// The slot of a float or vector stub parameter: takes another stub (its result becomes the
// argument) or a value node of type N. The node is judged as it is, not resolved, so a ghost is
// refused.
template <ValueType N>
class ValueStubSlot : public ValueSlot<N> {
public:
    using ValueSlot<N>::ValueSlot;

    bool Accepts(const NodePtr& node) const override {
        return dynamic_cast<StubNode*>(node.get()) != nullptr ||
               dynamic_cast<ValueNode<N>*>(node.get()) != nullptr;
    }
};
