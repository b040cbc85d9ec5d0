#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "graph/Node.h"

// Describes one node class that documents can name. Each registered class has one descriptor
// type, NodeClass_<ClassName>, with exactly one static instance.
class NodeClass {
public:
    explicit NodeClass(std::string name) : name(std::move(name)) {}
    virtual ~NodeClass() = default;

    // A new, fully constructed node of the class, already shared-owned; nothing connected yet.
    virtual NodePtr Create() const = 0;

    const std::string name;  // the display name documents use
};

// Creates, fills and owns both maps; reachable during static start-up from any unit.
class NodeRegistry {
public:
    // The last registration of a name or a class wins.
    void Register(const NodeClass* descriptor, std::type_index nodeClass);
    // Exact, case-sensitive comparison; null when no class has the name.
    const NodeClass* FindByName(std::string_view name) const;
    // The descriptor of the node's exact dynamic class (a derived class does not match its
    // base's entry); null for a class that is not registered, such as Ghost.
    const NodeClass* FindByType(const Node& node) const;
    // The display names of every registered class, sorted.
    std::vector<std::string> GetNames() const;

private:
    std::unordered_map<std::string, const NodeClass*> byName;
    std::unordered_map<std::type_index, const NodeClass*> byType;
};

NodeRegistry& GetRegistry();

// Base of the descriptors: registers itself under its name and under T. Descriptors are made
// with LUMO_NODE_CLASS.
template <class T>
class RegisteredNodeClass : public NodeClass {
public:
    explicit RegisteredNodeClass(const char* name) : NodeClass(name) {
        GetRegistry().Register(this, typeid(T));
    }

    NodePtr Create() const override { return std::make_shared<T>(); }
};

// Defines, in the class's own .cpp, the descriptor type NodeClass_<Name> that makes `Type`
// under the display name, and its one static instance, which registers it during static
// start-up:
//     namespace {
//     LUMO_NODE_CLASS(MaddNode, "MAdd");
//     LUMO_NODE_CLASS_AS(FloatNode, StaticValueNode<ValueType::Float>, "Float");
//     }  // namespace
#define LUMO_NODE_CLASS_AS(Name, Type, displayName)                   \
    class NodeClass_##Name final : public RegisteredNodeClass<Type> { \
    public:                                                           \
        NodeClass_##Name() : RegisteredNodeClass(displayName) {}      \
    };                                                                \
    const NodeClass_##Name nodeClass##Name
#define LUMO_NODE_CLASS(Type, displayName) LUMO_NODE_CLASS_AS(Type, Type, displayName)

// For log lines: the node's name, or its class's display name when it has none.
std::string DescribeNode(const Node& node);
