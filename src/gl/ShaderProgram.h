#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/ValueType.h"

// Which mesh data feeds a vertex input, found from the input's name. Unknown inputs get no data.
enum class VertexSemantic : int32_t {
    Position = 0,  // "aPosition"
    TexCoord = 1,  // "aTexCoord"
    Normal = 2,    // "aNormal"
    Tangent = 3,   // "aTangent"
    Unknown = 5,
};

// A member of the "Uniforms" block: where its value goes in the staging area.
struct UniformBlockMember {
    std::string name;
    ValueType valueType;  // None for a GLSL type outside float, vec2-4 and mat4
    int32_t offset;       // bytes from the start of the block
};

struct SamplerUniform {
    std::string name;
    int32_t location;
};

struct VertexAttribute {
    std::string name;
    ValueType valueType;  // None for a GLSL type outside float and vec2-4
    int32_t location;
    VertexSemantic semantic;
};

// A linked program and what reflection found in it, held by the pass that built it. Destroying
// it deletes the program, its two shaders and its uniform buffer, in that order.
struct ShaderProgram {
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint32_t uniformBuffer = 0;               // backs the "Uniforms" block
    std::vector<UniformBlockMember> members;  // in the order the driver lists them
    std::vector<SamplerUniform> samplers;     // in active-uniform order
    std::vector<VertexAttribute> attributes;  // inputs with a location, in active-attribute order
    int32_t blockSize = 0;                    // bytes; 0 when there is no "Uniforms" block

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
};

// Compiles one stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) from NUL-terminated GLSL and
// attaches it. On failure logs the source and the compiler's log and returns 0.
uint32_t CompileAndAttachShader(uint32_t program, uint32_t stage, const char* source);

// Links the program and logs the linker's message: an Error when linking failed, a Warning when it
// succeeded with something to say.
bool LinkProgram(uint32_t program);

VertexSemantic FindVertexSemantic(const std::string& name);

// Reflection of a linked program, filling the lists and the block size of `shader`.
void ReflectUniformBlock(ShaderProgram& shader);
void ReflectSamplers(ShaderProgram& shader);
void ReflectVertexAttributes(ShaderProgram& shader);
