/*
 * Builds the settings node around one float input slot, giving it its name, declared range and
 * default tempo.
 */
#include "document/PropertiesNode.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName bpmName = MakeSlotName("BPM");

LUMO_NODE_CLASS(PropertiesNode, "Properties");

}  // namespace

PropertiesNode::PropertiesNode() : bpm(this, bpmName, kInputSlot, ValueRange{60.0f, 160.0f}) {
    HearOnly<PropertiesNode>(Hearing::None);
    bpm.SetDefault(135.0f);
}
