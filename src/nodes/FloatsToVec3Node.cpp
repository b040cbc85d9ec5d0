/*
 * Packs three separately connected floats into one vector: when the base class's GetValue finds
 * the output out of date, Operate reads the slots in x, y, z order.
 */
#include "nodes/FloatsToVec3Node.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName xName = MakeSlotName("X");
const SlotName yName = MakeSlotName("Y");
const SlotName zName = MakeSlotName("Z");

LUMO_NODE_CLASS(FloatsToVec3Node, "Floats To Vec3");

}  // namespace

FloatsToVec3Node::FloatsToVec3Node()
    : x(this, xName, kInputSlot), y(this, yName, kInputSlot), z(this, zName, kInputSlot) {
    HearOnly<FloatsToVec3Node>(Hearing::ValueAsInvalidation | Hearing::OwnConnections);
}

void FloatsToVec3Node::Operate() {
    output = Vec3{*x.Get(), *y.Get(), *z.Get()};
}
