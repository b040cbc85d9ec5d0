#pragma once

#include "gl/VertexFormat.h"
#include "graph/ValueSlot.h"
#include "render/MeshNode.h"

// A box centred on the origin with the half extents "SizeX", "SizeY" and "SizeZ": 24 vertices
// (position, texture coordinate, normal, tangent), four per face, and 36 indices. Seen from
// outside, its triangles run clockwise.
class CubeMeshNode : public MeshNode {
public:
    static constexpr int32_t kVertexCount = 24;
    static constexpr int32_t kIndexCount = 36;
    static constexpr int32_t kFormat = VertexFormat::kMaskBits;

    CubeMeshNode();

    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    ValueSlot<ValueType::Float>& SizeX() { return sizeX; }
    ValueSlot<ValueType::Float>& SizeY() { return sizeY; }
    ValueSlot<ValueType::Float>& SizeZ() { return sizeZ; }

private:
    ValueSlot<ValueType::Float> sizeX;
    ValueSlot<ValueType::Float> sizeY;
    ValueSlot<ValueType::Float> sizeZ;
};

// The two triangles (k, k+1, k+2) and (k+2, k+1, k+3) of each face of four vertices from k.
void MakeFaceIndices(uint32_t* indices, int32_t faceCount);
