/*
 * Registers SceneTimeNode at static start-up, so that documents can create it as "Scene Time".
 */
#include "graph/SceneTimeNode.h"

#include "graph/NodeRegistry.h"

namespace {

class NodeClass_SceneTimeNode final : public RegisteredNodeClass<SceneTimeNode> {
public:
    NodeClass_SceneTimeNode() : RegisteredNodeClass("Scene Time") {}
};
const NodeClass_SceneTimeNode sceneTimeClass;

}  // namespace
