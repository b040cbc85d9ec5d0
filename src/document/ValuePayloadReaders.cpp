// The payloads that belong to the loader itself: the constants of the "Float", "Vec2", "Vec3"
// and "Vec4" nodes, and the pick-up of the "Document" node.
#include "document/Document.h"
#include "document/JSONDeserializer.h"
#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "graph/ValueNode.h"

namespace {

// "value", stored with SetValue: dependants hear of it only when it differs.
template <ValueType N>
void ReadConstant(JSONDeserializer&, const JSONReader& entry, StaticValueNode<N>& node) {
    ValueOf<N> value{};
    if (entry.ReadValue<N>(entry.GetEntry(), "", "value", value)) {
        node.SetValue(value);
    }
}

void PickUpDocument(JSONDeserializer& loader, const JSONReader&, Document& node) {
    loader.SetDocument(std::static_pointer_cast<Document>(node.shared_from_this()));
}

const RegisteredPayloadReader<StaticValueNode<ValueType::Float>> floatReader(
    ReadConstant<ValueType::Float>);
const RegisteredPayloadReader<StaticValueNode<ValueType::Vec2>> vec2Reader(
    ReadConstant<ValueType::Vec2>);
const RegisteredPayloadReader<StaticValueNode<ValueType::Vec3>> vec3Reader(
    ReadConstant<ValueType::Vec3>);
const RegisteredPayloadReader<StaticValueNode<ValueType::Vec4>> vec4Reader(
    ReadConstant<ValueType::Vec4>);
const RegisteredPayloadReader<Document> documentReader(PickUpDocument);

}  // namespace
