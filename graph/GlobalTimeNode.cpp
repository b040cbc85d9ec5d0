/*
 * Each node is in one shared callback set while it lives, and takes the time passed to its
 * callback as its value.
 */
#include "graph/GlobalTimeNode.h"

#include "graph/NodeRegistry.h"

CallbackSet<float> frameCallbacks;

namespace {

class NodeClass_GlobalTimeNode final : public RegisteredNodeClass<GlobalTimeNode> {
public:
    NodeClass_GlobalTimeNode() : RegisteredNodeClass("Global Time") {}
};
const NodeClass_GlobalTimeNode globalTimeClass;

}  // namespace

GlobalTimeNode::GlobalTimeNode() {
    frameCallbacks.Add(this, OnFrame);
}

GlobalTimeNode::~GlobalTimeNode() {
    // Left in the set, the pointer would outlive the node.
    frameCallbacks.Remove(this, OnFrame);
}

void GlobalTimeNode::OnFrame(void* context, float time) {
    static_cast<GlobalTimeNode*>(context)->SetValue(time);
}
