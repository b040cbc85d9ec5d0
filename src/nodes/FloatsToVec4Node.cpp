/*
 * Packs four separately connected floats into one vector: a changed input only marks the output
 * out of date, and Operate reads the slots again when the base class's GetValue is next called.
 */
#include "nodes/FloatsToVec4Node.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName xName = MakeSlotName("X");
const SlotName yName = MakeSlotName("Y");
const SlotName zName = MakeSlotName("Z");
const SlotName wName = MakeSlotName("W");

LUMO_NODE_CLASS(FloatsToVec4Node, "Floats To Vec4");

}  // namespace

FloatsToVec4Node::FloatsToVec4Node()
    : x(this, xName, kInputSlot),
      y(this, yName, kInputSlot),
      z(this, zName, kInputSlot),
      w(this, wName, kInputSlot) {
    HearOnly<FloatsToVec4Node>(Hearing::ValueAsInvalidation | Hearing::OwnConnections);
}

void FloatsToVec4Node::Operate() {
    output = Vec4{*x.Get(), *y.Get(), *z.Get(), *w.Get()};
}
