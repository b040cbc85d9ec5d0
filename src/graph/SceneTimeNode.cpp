/*
 * Registers the scene time node under its display name at static start-up.
 */
#include "graph/SceneTimeNode.h"

#include "graph/NodeRegistry.h"

namespace {

LUMO_NODE_CLASS(SceneTimeNode, "Scene Time");

}  // namespace
