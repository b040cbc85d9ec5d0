/*
 * Creates one shared static value node for each value type and registers the matching node classes
 * under the names documents use. The descriptors do their work in their constructors during static
 * start-up; after that the registry finds them by name or by node class and calls Create.
 */
#include "graph/ValueNode.h"

#include "graph/NodeRegistry.h"

// The order is that of the factory table in CreateValueSlot, which is indexed by the number of the
// type. An entry left out would still compile and leave a null pointer at the end of the array.
const std::array<NodePtr, kValueTypeCount> valuePrototypes = {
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

template <ValueType N>
using ValueNodeClass = RegisteredNodeClass<StaticValueNode<N>>;

class NodeClass_FloatNode final : public ValueNodeClass<ValueType::Float> {
public:
    // RegisteredNodeClass without arguments names the base class itself, because the alias
    // ValueNodeClass stands for that very type.
    NodeClass_FloatNode() : RegisteredNodeClass("Float") {}
};
class NodeClass_Vec2Node final : public ValueNodeClass<ValueType::Vec2> {
public:
    NodeClass_Vec2Node() : RegisteredNodeClass("Vec2") {}
};
class NodeClass_Vec3Node final : public ValueNodeClass<ValueType::Vec3> {
public:
    NodeClass_Vec3Node() : RegisteredNodeClass("Vec3") {}
};
class NodeClass_Vec4Node final : public ValueNodeClass<ValueType::Vec4> {
public:
    NodeClass_Vec4Node() : RegisteredNodeClass("Vec4") {}
};
class NodeClass_UintNode final : public ValueNodeClass<ValueType::Uint> {
public:
    NodeClass_UintNode() : RegisteredNodeClass("Uint") {}
};
class NodeClass_MatrixNode final : public ValueNodeClass<ValueType::Matrix> {
public:
    NodeClass_MatrixNode() : RegisteredNodeClass("Matrix") {}
};
class NodeClass_StringNode final : public ValueNodeClass<ValueType::String> {
public:
    NodeClass_StringNode() : RegisteredNodeClass("String") {}
};
class NodeClass_TextureNode final : public ValueNodeClass<ValueType::Texture> {
public:
    NodeClass_TextureNode() : RegisteredNodeClass("Texture") {}
};

// The registry keeps plain pointers to these objects, so they must live as long as it is used.
// Without its object a class is never registered, and looking up its name gives null.
const NodeClass_FloatNode floatNodeClass;
const NodeClass_Vec2Node vec2NodeClass;
const NodeClass_Vec3Node vec3NodeClass;
const NodeClass_Vec4Node vec4NodeClass;
const NodeClass_UintNode uintNodeClass;
const NodeClass_MatrixNode matrixNodeClass;
const NodeClass_StringNode stringNodeClass;
const NodeClass_TextureNode textureNodeClass;

}  // namespace
