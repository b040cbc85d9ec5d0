#include "graph/Document.h"

#include "graph/NodeRegistry.h"

namespace {

const SlotName graphsName = MakeSlotName("graphs");
const SlotName movieName = MakeSlotName("movie");
const SlotName propertiesName = MakeSlotName("properties");

class NodeClass_Document final : public RegisteredNodeClass<Document> {
public:
    NodeClass_Document() : RegisteredNodeClass("Document") {}
};
const NodeClass_Document documentClass;

}  // namespace

Document::Document()
    : graphs(this, graphsName, kInputSlot | SlotFlags::Multi),
      movie(this, movieName, kInputSlot),
      properties(this, propertiesName, kInputSlot) {}

const float* Document::GetTempo() const {
    auto node = std::dynamic_pointer_cast<PropertiesNode>(properties.GetNode());
    return node ? node->Bpm().Get() : nullptr;
}
