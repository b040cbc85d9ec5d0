#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gl/ShaderProgram.h"
#include "math/ValueType.h"

// How the vertices of a mesh are laid out: the attributes named by the bits 0 to 3 of a mask
// (position, texture coordinate, normal, tangent), interleaved in that order without gaps.
// Higher bits of a mask are ignored.
class VertexFormat {
public:
    static constexpr int32_t kSemanticCount = 4;
    // The bit of each attribute in a mask: 1 << its semantic.
    static constexpr int32_t kPosition = 1 << static_cast<int32_t>(VertexSemantic::Position);
    static constexpr int32_t kTexCoord = 1 << static_cast<int32_t>(VertexSemantic::TexCoord);
    static constexpr int32_t kNormal = 1 << static_cast<int32_t>(VertexSemantic::Normal);
    static constexpr int32_t kTangent = 1 << static_cast<int32_t>(VertexSemantic::Tangent);
    static constexpr int32_t kMaskBits = kPosition | kTexCoord | kNormal | kTangent;

    struct Attribute {
        VertexSemantic semantic;
        int32_t size;    // bytes
        int32_t offset;  // bytes from the start of a vertex
    };

    explicit VertexFormat(int32_t mask);
    VertexFormat(const VertexFormat&) = delete;
    VertexFormat& operator=(const VertexFormat&) = delete;

    // Bytes per vertex of the format a mask makes.
    static int32_t StrideOf(int32_t mask);
    // The type a mesh feeds to a vertex input of this semantic, whatever the shader declares:
    // Vec2 for texture coordinates, Vec3 for the others.
    static ValueType ValueTypeOf(VertexSemantic semantic);

    int32_t GetStride() const { return stride; }
    int32_t GetMask() const { return mask; }
    // In ascending semantic order.
    const std::vector<Attribute>& GetAttributes() const { return attributes; }
    // Null for a semantic the format lacks.
    const Attribute* Find(VertexSemantic semantic) const;

private:
    int32_t stride = 0;
    int32_t mask = 0;
    std::vector<Attribute> attributes;
    std::array<int32_t, kSemanticCount> lookup;  // index into attributes, or -1
};
