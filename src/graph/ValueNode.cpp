/*
 * Builds one constant node for each value type and declares a node class, under a name such as
 * "Float", for each type of StaticValueNode.
 */
#include "graph/ValueNode.h"

#include "graph/NodeRegistry.h"

// The order must follow the numbers of ValueType, because the array is indexed by type: entry 4 is
// the Uint constant since ValueType::Uint is 4. The array comes from new and is not deleted, so
// its nodes stay usable while other statics are destroyed.
const std::array<NodePtr, kValueTypeCount>& valuePrototypes =
    *new std::array<NodePtr, kValueTypeCount>{
        std::make_shared<StaticValueNode<ValueType::Float>>(),
        std::make_shared<StaticValueNode<ValueType::Vec2>>(),
        std::make_shared<StaticValueNode<ValueType::Vec3>>(),
        std::make_shared<StaticValueNode<ValueType::Vec4>>(),
        std::make_shared<StaticValueNode<ValueType::Uint>>(),
        std::make_shared<StaticValueNode<ValueType::Matrix>>(),
        std::make_shared<StaticValueNode<ValueType::String>>(),
        std::make_shared<StaticValueNode<ValueType::Texture>>(),
    };

namespace {

LUMO_NODE_CLASS_AS(FloatNode, StaticValueNode<ValueType::Float>, "Float");
LUMO_NODE_CLASS_AS(Vec2Node, StaticValueNode<ValueType::Vec2>, "Vec2");
LUMO_NODE_CLASS_AS(Vec3Node, StaticValueNode<ValueType::Vec3>, "Vec3");
LUMO_NODE_CLASS_AS(Vec4Node, StaticValueNode<ValueType::Vec4>, "Vec4");
LUMO_NODE_CLASS_AS(UintNode, StaticValueNode<ValueType::Uint>, "Uint");
LUMO_NODE_CLASS_AS(MatrixNode, StaticValueNode<ValueType::Matrix>, "Matrix");
LUMO_NODE_CLASS_AS(StringNode, StaticValueNode<ValueType::String>, "String");
LUMO_NODE_CLASS_AS(TextureNode, StaticValueNode<ValueType::Texture>, "Texture");

}  // namespace
