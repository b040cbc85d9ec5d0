/*
 * Registers the static mesh node class as "Static Mesh".
 */
#include "render/StaticMeshNode.h"

#include "graph/NodeRegistry.h"

namespace {

LUMO_NODE_CLASS(StaticMeshNode, "Static Mesh");

}  // namespace
