/*
 * Registers the "Float To Float" node and copies its input into the output when Operate runs.
 */
#include "nodes/FloatToFloatNode.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName xName = MakeSlotName("X");

class NodeClass_FloatToFloatNode final : public RegisteredNodeClass<FloatToFloatNode> {
public:
    NodeClass_FloatToFloatNode() : RegisteredNodeClass("Float To Float") {}
};
const NodeClass_FloatToFloatNode floatToFloatClass;

}  // namespace

FloatToFloatNode::FloatToFloatNode() : x(this, xName, kInputSlot) {}

void FloatToFloatNode::Operate() {
    // A value slot always has a value to read, its default if need be.
    output = *x.Get();
}
