#include "nodes/MaddNode.h"

#include "graph/NodeRegistry.h"

// The whole build compiles with -ffp-contract=off, so the product below is rounded on its own.

namespace {

const SlotName aName = MakeSlotName("A");
const SlotName bName = MakeSlotName("B");
const SlotName cName = MakeSlotName("C");

LUMO_NODE_CLASS(MaddNode, "MAdd");

}  // namespace

MaddNode::MaddNode()
    : a(this, aName, kInputSlot), b(this, bName, kInputSlot), c(this, cName, kInputSlot) {
    HearOnly<MaddNode>(Hearing::ValueAsInvalidation | Hearing::OwnConnections);
    a.SetDefault(1.0f);
    b.SetDefault(1.0f);
    output = 1.0f;  // the value of the defaults, before the first evaluation
}

void MaddNode::Operate() {
    const float product = *a.Get() * *b.Get();
    output = product + *c.Get();
}
