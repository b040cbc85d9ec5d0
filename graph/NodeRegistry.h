#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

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

private:
    std::unordered_map<std::string, const NodeClass*> byName;
    std::unordered_map<std::type_index, const NodeClass*> byType;
};

NodeRegistry& GetRegistry();

// Base of the descriptors: registers itself under its name and under T.
//     class NodeClass_Graph final : public RegisteredNodeClass<Graph> { ... };
//     const NodeClass_Graph graphClass;
template <class T>
class RegisteredNodeClass : public NodeClass {
public:
    explicit RegisteredNodeClass(const char* name) : NodeClass(name) {
        GetRegistry().Register(this, typeid(T));
    }

    NodePtr Create() const override { return std::make_shared<T>(); }
};

// For log lines: the node's name, or its class's display name when it has none.
std::string DescribeNode(const Node& node);
