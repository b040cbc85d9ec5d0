/*
 * Uploads three faces from a fixed table, reusing the index pattern of the full cube. The node
 * adds no input slots of its own, so its geometry is the same on every Operate.
 */
#include "render/HalfCubeMeshNode.h"

#include "core/Logger.h"
#include "gl/GpuMesh.h"
#include "gl/ResourceCache.h"
#include "graph/NodeRegistry.h"
#include "render/CubeMeshNode.h"

namespace {

LUMO_NODE_CLASS(HalfCubeMeshNode, "HalfCube");

// Position, normal; faces +Y, +X, +Z.
const float kVertices[HalfCubeMeshNode::kVertexCount * 6] = {
    0.5f,  1, 0.5f,  0, 1, 0, -0.5f, 1, 0.5f,  0, 1, 0, 0.5f,  1, -0.5f, 0, 1, 0,
    -0.5f, 1, -0.5f, 0, 1, 0, 0.5f,  1, 0.5f,  1, 0, 0, 0.5f,  1, -0.5f, 1, 0, 0,
    0.5f,  0, 0.5f,  1, 0, 0, 0.5f,  0, -0.5f, 1, 0, 0, 0.5f,  0, 0.5f,  0, 0, 1,
    -0.5f, 0, 0.5f,  0, 0, 1, 0.5f,  1, 0.5f,  0, 0, 1, -0.5f, 1, 0.5f,  0, 0, 1,
};

}  // namespace

void HalfCubeMeshNode::Operate() {
    if (MakeMesh(LOG_PREFIX) == nullptr) {
        return;
    }
    uint32_t indices[kIndexCount];
    // 18 / 6 gives three faces, whose indices run from 0 to 11 and so cover the 12 vertices
    // exactly.
    MakeFaceIndices(indices, kIndexCount / 6);
    mesh->Init(ResourceCache::Get().GetVertexFormat(kFormat), kVertexCount);
    mesh->SetVertices(kVertices);
    // The index count goes in before the indices, which are passed without a length.
    mesh->SetIndexCount(kIndexCount);
    mesh->SetIndices(indices);
}

void HalfCubeMeshNode::OnMessage(const NodeMessage& message) {
    InvalidateOnInputChange(message);
}
