/*
 * Ties each node to the frame clock: constructor and destructor pass the same node and function
 * pair, and OnFrame casts the context back.
 */
#include "graph/GlobalTimeNode.h"

#include "graph/NodeRegistry.h"

CallbackSet<float>& frameCallbacks = *new CallbackSet<float>();

namespace {

LUMO_NODE_CLASS(GlobalTimeNode, "Global Time");

}  // namespace

GlobalTimeNode::GlobalTimeNode() {
    frameCallbacks.Add(this, OnFrame);
}

GlobalTimeNode::~GlobalTimeNode() {
    frameCallbacks.Remove(this, OnFrame);
}

void GlobalTimeNode::OnFrame(void* context, float time) {
    static_cast<GlobalTimeNode*>(context)->SetValue(time);
}
