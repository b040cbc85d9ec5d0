/*
 * Sizes, fills and draws the vertex and index buffers of one mesh through the shared OpenGLAPI.
 * Init and SetIndexCount fix the counts and allocate storage; SetVertices and SetIndices then copy
 * as many bytes as those counts call for, so they have to come afterwards. A buffer name of 0
 * means no buffer: the fill methods return at once, and Draw goes without indices or without
 * vertex data.
 */
#include "gl/GpuMesh.h"

#include <cstring>

#include "gl/OpenGLAPI.h"
#include "gl/VertexFormat.h"

namespace {

// Zeroing the name makes a second call, or a call for a buffer that was never made, do nothing.
void DeleteBuffer(uint32_t& name) {
    if (name != 0) {
        OpenGLAPI::Get().DeleteBuffer(name);
        name = 0;
    }
}

}  // namespace

GpuMesh::~GpuMesh() {
    // Without the OpenGL layer the context is gone, and the buffers with it.
    if (OpenGLAPI::TryGet() != nullptr) {
        DeleteBuffer(vertexBuffer);
        DeleteBuffer(indexBuffer);
    }
}

void GpuMesh::Init(const VertexFormat* newFormat, int32_t count) {
    format = newFormat;
    vertexCount = count;
    const int32_t size = count * (format != nullptr ? format->GetStride() : 0);
    // Only the size in bytes decides: 10 vertices of 32 bytes and 20 of 16 both take 320, so the
    // buffer stays while format and count change. Its old contents stay too, until SetVertices.
    if (size == vertexBufferSize) {
        return;
    }
    DeleteBuffer(vertexBuffer);
    vertexBufferSize = size;
    vertexBuffer = OpenGLAPI::Get().CreateVertexBuffer(static_cast<size_t>(size));
}

void GpuMesh::SetVertices(const void* vertices) {
    if (vertexBuffer == 0 || vertexBufferSize == 0) {
        return;  // nothing to copy; mapping an empty buffer fails
    }
    OpenGLAPI& gl = OpenGLAPI::Get();
    if (void* mapped = gl.MapVertexBuffer(vertexBuffer)) {
        std::memcpy(mapped, vertices, static_cast<size_t>(vertexCount) * format->GetStride());
    }
    gl.UnmapVertexBuffer();
}

void GpuMesh::SetIndexCount(int32_t count) {
    if (count == indexCount) {
        return;
    }
    indexCount = count;
    DeleteBuffer(indexBuffer);
    if (count != 0) {
        indexBuffer =
            OpenGLAPI::Get().CreateIndexBuffer(static_cast<size_t>(count) * sizeof(uint32_t));
    }
}

void GpuMesh::SetIndices(const uint32_t* indices) {
    if (indexBuffer == 0) {
        return;
    }
    OpenGLAPI& gl = OpenGLAPI::Get();
    if (void* mapped = gl.MapIndexBuffer(indexBuffer)) {
        std::memcpy(mapped, indices, static_cast<size_t>(indexCount) * sizeof(uint32_t));
    }
    gl.UnmapIndexBuffer();
}

void GpuMesh::Draw(const std::vector<VertexAttribute>& attributes, int32_t instances,
                   PrimitiveType primitive) const {
    OpenGLAPI& gl = OpenGLAPI::Get();
    // Must come before the loop: each attribute pointer set there refers to the vertex buffer
    // bound at that moment.
    gl.BindVertexBuffer(vertexBuffer);
    for (const VertexAttribute& input : attributes) {
        // Without a vertex buffer a pointer would address client memory.
        const VertexFormat::Attribute* fed =
            vertexBuffer != 0 && format != nullptr ? format->Find(input.semantic) : nullptr;
        if (fed == nullptr) {
            gl.DisableVertexAttribute(static_cast<uint32_t>(input.location));
            continue;
        }
        gl.EnableVertexAttribute(static_cast<uint32_t>(input.location),
                                 VertexFormat::ValueTypeOf(input.semantic),
                                 static_cast<size_t>(fed->offset), format->GetStride());
    }
    if (indexBuffer != 0) {
        gl.Draw(indexBuffer, indexCount, primitive, instances);
    } else {
        gl.Draw(0, vertexCount, primitive, instances);
    }
}
