#pragma once

#include <cstdint>
#include <vector>

#include "gl/RenderState.h"
#include "gl/ShaderProgram.h"

class VertexFormat;

// One vertex buffer laid out by a VertexFormat and an optional buffer of 32-bit indices, on the
// GPU. Made and destroyed by the ResourceCache; buffers are re-made only when their size in
// bytes changes. Needs the OpenGL layer.
class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // `format` is owned by the cache and outlives the mesh; count x stride must be a
    // non-negative 32-bit number of bytes.
    void Init(const VertexFormat* format, int32_t vertexCount);
    // Copies vertex count x stride bytes from `vertices`, which must hold that many.
    void SetVertices(const void* vertices);
    // 0 drops the index buffer: the mesh then draws its vertices in order.
    void SetIndexCount(int32_t count);
    // Copies index count indices from `indices`, which must hold that many.
    void SetIndices(const uint32_t* indices);

    // Feeds each input of the program that the format has, disables the inputs it lacks (so
    // they never read data left by an earlier draw), and draws. A mesh without vertex data
    // feeds nothing.
    void Draw(const std::vector<VertexAttribute>& attributes, int32_t instances,
              PrimitiveType primitive) const;

    int32_t GetVertexCount() const { return vertexCount; }
    int32_t GetVertexBufferSize() const { return vertexBufferSize; }
    uint32_t GetVertexBuffer() const { return vertexBuffer; }
    int32_t GetIndexCount() const { return indexCount; }
    uint32_t GetIndexBuffer() const { return indexBuffer; }
    const VertexFormat* GetFormat() const { return format; }

private:
    int32_t vertexCount = 0;
    int32_t vertexBufferSize = 0;  // bytes
    uint32_t vertexBuffer = 0;
    int32_t indexCount = 0;
    uint32_t indexBuffer = 0;  // 0 without indices
    const VertexFormat* format = nullptr;
};
