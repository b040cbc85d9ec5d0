/*
 * Builds the document node from three input slots, of which only graphs is a multi slot.
 */
#include "graph/Document.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName graphsName = MakeSlotName("graphs");
const SlotName movieName = MakeSlotName("movie");
const SlotName propertiesName = MakeSlotName("properties");

LUMO_NODE_CLASS(Document, "Document");

}  // namespace

Document::Document()
    : graphs(this, graphsName, kInputSlot | SlotFlags::Multi),
      movie(this, movieName, kInputSlot),
      properties(this, propertiesName, kInputSlot) {}

const float* Document::GetTempo() const {
    // The cast gives null for an empty slot as for a node of another class.
    auto node = std::dynamic_pointer_cast<PropertiesNode>(properties.GetNode());
    return node ? node->Bpm().Get() : nullptr;
}
