/*
 * Defines one constant object, built during static initialization, that names StaticMeshNode's
 * class "Static Mesh".
 */
#include "render/StaticMeshNode.h"

#include "graph/NodeRegistry.h"

namespace {

class NodeClass_StaticMeshNode final : public RegisteredNodeClass<StaticMeshNode> {
public:
    NodeClass_StaticMeshNode() : RegisteredNodeClass("Static Mesh") {}
};
const NodeClass_StaticMeshNode staticMeshClass;

}  // namespace
