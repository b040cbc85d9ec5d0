/*
 * Forwards one float unchanged: Operate copies the value read from "X" into the output that the
 * base class's GetValue returns.
 */
#include "nodes/FloatToFloatNode.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName xName = MakeSlotName("X");

LUMO_NODE_CLASS(FloatToFloatNode, "Float To Float");

}  // namespace

FloatToFloatNode::FloatToFloatNode() : x(this, xName, kInputSlot) {
    HearOnly<FloatToFloatNode>(Hearing::ValueAsInvalidation | Hearing::OwnConnections);
}

void FloatToFloatNode::Operate() {
    output = *x.Get();
}
