/*
 * Keeps the descriptors of node classes in two maps, by display name and by C++ type. Descriptors
 * enter themselves through GetRegistry while statics are constructed, and lookups give back the
 * stored pointers, or null.
 */
#include "graph/NodeRegistry.h"

#include <algorithm>

NodeRegistry& GetRegistry() {
    static auto* registry = new NodeRegistry();  // used while static nodes are released at exit
    return *registry;
}

void NodeRegistry::Register(const NodeClass* descriptor, std::type_index nodeClass) {
    byName[descriptor->name] = descriptor;
    byType[nodeClass] = descriptor;
}

const NodeClass* NodeRegistry::FindByName(std::string_view name) const {
    // The map is keyed by std::string, so the view is copied for the lookup.
    auto entry = byName.find(std::string(name));
    return entry == byName.end() ? nullptr : entry->second;
}

const NodeClass* NodeRegistry::FindByType(const Node& node) const {
    // Through a reference to a polymorphic class, typeid gives the type of the object itself.
    auto entry = byType.find(typeid(node));
    return entry == byType.end() ? nullptr : entry->second;
}

std::vector<std::string> NodeRegistry::GetNames() const {
    std::vector<std::string> names;
    names.reserve(byName.size());
    for (const auto& entry : byName) {
        names.push_back(entry.first);
    }
    // An unordered map has no dependable order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string DescribeNode(const Node& node) {
    if (!node.GetName().empty()) {
        return std::string(node.GetName());
    }
    if (const NodeClass* nodeClass = GetRegistry().FindByType(node)) {
        return nodeClass->name;
    }
    return node.IsGhost() ? "Ghost" : "unnamed node";
}
