#include "nodes/FloatToFloatNode.h"

#include "graph/Evaluate.h"
#include "graph/NodeRegistry.h"

namespace {

const SlotName xName = MakeSlotName("X");

class NodeClass_FloatToFloatNode final : public RegisteredNodeClass<FloatToFloatNode> {
public:
    NodeClass_FloatToFloatNode() : RegisteredNodeClass("Float To Float") {}
};
const NodeClass_FloatToFloatNode floatToFloatClass;

}  // namespace

FloatToFloatNode::FloatToFloatNode() : x(this, xName, false, true, true, 0.0f, 1.0f) {}

const float* FloatToFloatNode::GetValue() {
    Evaluate(this);
    return &output;
}

void FloatToFloatNode::Operate() {
    output = *x.Get();
}

void FloatToFloatNode::OnMessage(const NodeMessage& message) {
    if (message.type == MessageType::SlotConnectionChanged ||
        message.type == MessageType::ValueChanged) {
        clean = false;
        NotifyDependants(MessageType::ValueChanged);
    }
}
