/*
 * Registers the node class that documents call "Properties" and sets the starting value of its BPM
 * slot.
 */
#include "graph/PropertiesNode.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName bpmName = MakeSlotName("BPM");

class NodeClass_PropertiesNode final : public RegisteredNodeClass<PropertiesNode> {
public:
    NodeClass_PropertiesNode() : RegisteredNodeClass("Properties") {}
};
const NodeClass_PropertiesNode propertiesClass;

}  // namespace

PropertiesNode::PropertiesNode() : bpm(this, bpmName, kInputSlot, ValueRange{60.0f, 160.0f}) {
    // Written to the slot's own default node, so 135 applies until another node is connected.
    bpm.GetDefault()->SetValue(135.0f);
}
