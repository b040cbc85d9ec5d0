#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Logger.h"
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

// A line that a successful build logged (a linker warning, an unknown vertex input name). A pass
// that is handed an existing program logs it again, as a build of its own would have.
struct ProgramNote {
    LogLevel level;
    const char16_t* prefix;  // a literal
    std::string text;
};

// A linked program and what reflection found in it, held by the passes that use it. Destroying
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
    std::vector<ProgramNote> notes;           // in the order they were logged

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
};

// Compiles one stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) from NUL-terminated GLSL and
// attaches it. On failure logs the source and the compiler's log and returns 0.
uint32_t CompileAndAttachShader(uint32_t program, uint32_t stage, const char* source);

// Logs the source of a stage that did not compile, then the compiler's log. Deletes nothing.
void ReportCompileFailure(uint32_t shader, const char* source);
// The Warning line that follows ReportCompileFailure: which stage (GL_VERTEX_SHADER or
// GL_FRAGMENT_SHADER) stopped the build.
void ReportStageFailure(uint32_t stage);

// Links the program and reads the result (ReadLinkResult).
bool LinkProgram(ShaderProgram& shader);
// Whether the program linked, logging the linker's message: an Error when linking failed, a
// Warning (kept as a note) when it succeeded with something to say. Waits for a link still running.
bool ReadLinkResult(ShaderProgram& shader);

// After a successful link: reflection, then the uniform buffer of the block's size.
void FinishProgram(ShaderProgram& shader);
// Logs every note of the program's build again, in order.
void RepeatNotes(const ShaderProgram& shader);

VertexSemantic FindVertexSemantic(const std::string& name);

// Reflection of a linked program, filling the lists and the block size of `shader`. An unknown
// vertex input name is logged and kept as a note.
void ReflectUniformBlock(ShaderProgram& shader);
void ReflectSamplers(ShaderProgram& shader);
void ReflectVertexAttributes(ShaderProgram& shader);
