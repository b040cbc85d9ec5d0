#pragma once

#include "gl/VertexFormat.h"
#include "render/MeshNode.h"

// The top, +X and +Z faces of the unit cube standing on the plane y = 0: 12 vertices (position,
// normal), four per face, and 18 indices.
class HalfCubeMeshNode : public MeshNode {
public:
    static constexpr int32_t kVertexCount = 12;
    static constexpr int32_t kIndexCount = 18;
    static constexpr int32_t kFormat = VertexFormat::kPosition | VertexFormat::kNormal;

    void Operate() override;
    void OnMessage(const NodeMessage& message) override;
};
