/*
 * Builds a box mesh by scaling a fixed table of corner signs with three size inputs. Operate gets
 * the mesh from the base class, writes the vertices interleaved into a local array and uploads
 * them with their indices. MakeFaceIndices is shared with other meshes and relies only on each
 * face being four consecutive vertices in the same zigzag order. OnMessage leaves input changes to
 * the base class rule, which marks the mesh out of date.
 */
#include "render/CubeMeshNode.h"

#include "core/Logger.h"
#include "gl/GpuMesh.h"
#include "gl/ResourceCache.h"
#include "graph/NodeRegistry.h"

namespace {

const SlotName sizeXName = MakeSlotName("SizeX");
const SlotName sizeYName = MakeSlotName("SizeY");
const SlotName sizeZName = MakeSlotName("SizeZ");

LUMO_NODE_CLASS(CubeMeshNode, "Cube");

// One vertex of the unit layout: the position as signs of the half extents.
struct CubeCorner {
    float sign[3];
    float texCoord[2];
    float normal[3];
    float tangent[3];
};

// Faces +X, -X, +Y, -Y, +Z, -Z, four vertices each.
const CubeCorner kCorners[CubeMeshNode::kVertexCount] = {
    {{1, 1, 1}, {0, 0}, {1, 0, 0}, {0, -1, 0}},     {{1, 1, -1}, {0, 1}, {1, 0, 0}, {0, -1, 0}},
    {{1, -1, 1}, {1, 0}, {1, 0, 0}, {0, -1, 0}},    {{1, -1, -1}, {1, 1}, {1, 0, 0}, {0, -1, 0}},
    {{-1, 1, -1}, {0, 1}, {-1, 0, 0}, {0, -1, 0}},  {{-1, 1, 1}, {0, 0}, {-1, 0, 0}, {0, -1, 0}},
    {{-1, -1, -1}, {1, 1}, {-1, 0, 0}, {0, -1, 0}}, {{-1, -1, 1}, {1, 0}, {-1, 0, 0}, {0, -1, 0}},
    {{1, 1, 1}, {0, 0}, {0, 1, 0}, {-1, 0, 0}},     {{-1, 1, 1}, {1, 0}, {0, 1, 0}, {-1, 0, 0}},
    {{1, 1, -1}, {0, 1}, {0, 1, 0}, {-1, 0, 0}},    {{-1, 1, -1}, {1, 1}, {0, 1, 0}, {-1, 0, 0}},
    {{1, -1, -1}, {0, 1}, {0, -1, 0}, {-1, 0, 0}},  {{-1, -1, -1}, {1, 1}, {0, -1, 0}, {-1, 0, 0}},
    {{1, -1, 1}, {0, 0}, {0, -1, 0}, {-1, 0, 0}},   {{-1, -1, 1}, {1, 0}, {0, -1, 0}, {-1, 0, 0}},
    {{1, -1, 1}, {0, 1}, {0, 0, 1}, {-1, 0, 0}},    {{-1, -1, 1}, {1, 1}, {0, 0, 1}, {-1, 0, 0}},
    {{1, 1, 1}, {0, 0}, {0, 0, 1}, {-1, 0, 0}},     {{-1, 1, 1}, {1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {{1, 1, -1}, {0, 0}, {0, 0, -1}, {-1, 0, 0}},   {{-1, 1, -1}, {1, 0}, {0, 0, -1}, {-1, 0, 0}},
    {{1, -1, -1}, {0, 1}, {0, 0, -1}, {-1, 0, 0}},  {{-1, -1, -1}, {1, 1}, {0, 0, -1}, {-1, 0, 0}},
};

// Position 3, texture coordinate 2, normal 3 and tangent 3. It sizes the array in Operate, so it
// must match what the loops there write.
constexpr int kFloatsPerVertex = 11;

}  // namespace

void MakeFaceIndices(uint32_t* indices, int32_t faceCount) {
    for (int32_t face = 0; face < faceCount; ++face) {
        const auto k = static_cast<uint32_t>(4 * face);
        // The shared edge runs k+1 to k+2 in one triangle and back in the other, so both wind the
        // same way. Face 1 starts at vertex 4 and writes 4, 5, 6, 6, 5, 7 to indices 6 to 11; the
        // caller's array must hold 6 * faceCount entries.
        const uint32_t triangles[6] = {k, k + 1, k + 2, k + 2, k + 1, k + 3};
        for (int i = 0; i < 6; ++i) {
            indices[6 * face + i] = triangles[i];
        }
    }
}

CubeMeshNode::CubeMeshNode()
    : sizeX(this, sizeXName, kInputSlot),
      sizeY(this, sizeYName, kInputSlot),
      sizeZ(this, sizeZName, kInputSlot) {}

void CubeMeshNode::Operate() {
    // Returning here also keeps ResourceCache::Get below from being reached without a cache.
    if (MakeMesh(LOG_PREFIX) == nullptr) {
        return;
    }
    // These are distances from the centre: a size of 2 puts the faces at -2 and 2, a width of 4.
    // Only positions are scaled, so the texture stretches over each face.
    const float half[3] = {*sizeX.Get(), *sizeY.Get(), *sizeZ.Get()};
    float vertices[kVertexCount * kFloatsPerVertex];
    float* out = vertices;
    for (const CubeCorner& corner : kCorners) {
        for (int axis = 0; axis < 3; ++axis) {
            *out++ = corner.sign[axis] * half[axis];
        }
        for (float value : corner.texCoord) {
            *out++ = value;
        }
        for (float value : corner.normal) {
            *out++ = value;
        }
        for (float value : corner.tangent) {
            *out++ = value;
        }
    }
    uint32_t indices[kIndexCount];
    MakeFaceIndices(indices, kIndexCount / 6);

    // The uploads are given no lengths here, so the format and both counts are set ahead of the
    // data they describe.
    mesh->Init(ResourceCache::Get().GetVertexFormat(kFormat), kVertexCount);
    mesh->SetVertices(vertices);
    mesh->SetIndexCount(kIndexCount);
    mesh->SetIndices(indices);
}

void CubeMeshNode::OnMessage(const NodeMessage& message) {
    InvalidateOnInputChange(message);
}
