/*
 * Registers the "Floats To Vec3" node and gathers its three inputs into one vector when Operate
 * runs.
 */
#include "nodes/FloatsToVec3Node.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName xName = MakeSlotName("X");
const SlotName yName = MakeSlotName("Y");
const SlotName zName = MakeSlotName("Z");

class NodeClass_FloatsToVec3Node final : public RegisteredNodeClass<FloatsToVec3Node> {
public:
    NodeClass_FloatsToVec3Node() : RegisteredNodeClass("Floats To Vec3") {}
};
const NodeClass_FloatsToVec3Node floatsToVec3Class;

}  // namespace

FloatsToVec3Node::FloatsToVec3Node()
    : x(this, xName, kInputSlot), y(this, yName, kInputSlot), z(this, zName, kInputSlot) {}

void FloatsToVec3Node::Operate() {
    // Each slot falls back to its default, so unconnected components still give a number.
    output = Vec3{*x.Get(), *y.Get(), *z.Get()};
}
