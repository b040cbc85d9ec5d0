/*
 * Builds shader programs and reads back from the driver what they need: the uniform block's
 * layout, the samplers and the vertex inputs. A build made at once goes through
 * CompileAndAttachShader for both stages, then LinkProgram, then FinishProgram. ProgramCache
 * starts its builds itself and joins in later at ReadLinkResult and FinishProgram. All results
 * collect in one ShaderProgram, whose destructor deletes its GL objects, so a failed build needs
 * no cleanup beyond dropping the record. Messages of a successful build are kept in its notes for
 * RepeatNotes.
 */
#include "gl/ShaderProgram.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Logger.h"

namespace {

// Block members may be matrices, but vertex inputs may not, as they are read as 1 to 4 floats: a
// mat4 input gives None. Integers, booleans and other matrix sizes give None in both cases.
ValueType ValueTypeOf(GLenum glslType, bool matricesAllowed) {
    switch (glslType) {
        case GL_FLOAT:
            return ValueType::Float;
        case GL_FLOAT_VEC2:
            return ValueType::Vec2;
        case GL_FLOAT_VEC3:
            return ValueType::Vec3;
        case GL_FLOAT_VEC4:
            return ValueType::Vec4;
        case GL_FLOAT_MAT4:
            return matricesAllowed ? ValueType::Matrix : ValueType::None;
        default:
            return ValueType::None;
    }
}

// Samplers of other kinds, such as cube maps, are left out of the program's sampler list.
bool IsSamplerType(GLenum glslType) {
    return glslType == GL_SAMPLER_2D || glslType == GL_SAMPLER_2D_MULTISAMPLE ||
           glslType == GL_SAMPLER_2D_SHADOW;
}

// A NUL-terminated name buffer of the length the driver reports (which counts the terminator).
std::vector<char> NameBuffer(GLint length) {
    // At least one byte, so that data() is an empty string even when the driver reports length 0.
    // A six-letter name reports 7.
    return std::vector<char>(static_cast<size_t>(std::max(length, 1)), '\0');
}

UniformBlockMember ReadBlockMember(GLuint program, GLuint index) {
    const GLenum properties[] = {GL_NAME_LENGTH, GL_TYPE, GL_LOCATION, GL_OFFSET};
    GLint values[4] = {0, 0, -1, 0};
    // The values come back in the order of the properties: name length in values[0], type in
    // values[1], byte offset within the block in values[3].
    glGetProgramResourceiv(program, GL_UNIFORM, index, 4, properties, 4, nullptr, values);
    std::vector<char> name = NameBuffer(values[0]);
    glGetProgramResourceName(program, GL_UNIFORM, index, static_cast<GLsizei>(name.size()), nullptr,
                             name.data());
    return UniformBlockMember{name.data(), ValueTypeOf(static_cast<GLenum>(values[1]), true),
                              values[3]};
}

// Logs the line and keeps it, so that a later user of the program can log it again.
void LogNote(ShaderProgram& shader, LogLevel level, const char16_t* prefix, std::string text) {
    // Logged before the text is moved into the note. The "%s" keeps a percent sign in driver text
    // from being taken as a format.
    Log(level, prefix, "%s", text.c_str());
    shader.notes.push_back(ProgramNote{level, prefix, std::move(text)});
}

}  // namespace

// A build that stopped early leaves some names 0; only made objects are deleted.
ShaderProgram::~ShaderProgram() {
    // Deleting the program detaches its shaders, so the deletes below can free them. If it is
    // still current, OpenGL puts all of this off until another program takes its place.
    if (program != 0) {
        glDeleteProgram(program);
    }
    if (vertexShader != 0) {
        glDeleteShader(vertexShader);
    }
    if (fragmentShader != 0) {
        glDeleteShader(fragmentShader);
    }
    if (uniformBuffer != 0) {
        glDeleteBuffers(1, &uniformBuffer);
    }
}

// Returns 0 on failure with nothing attached. The source must end in a NUL, since its length is
// measured here. Reading the status waits for the compile, which is why ProgramCache::Submit does
// not use this.
uint32_t CompileAndAttachShader(uint32_t program, uint32_t stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    const auto length = static_cast<GLint>(std::strlen(source));
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) {
        glAttachShader(program, shader);
        return shader;
    }

    ReportCompileFailure(shader, source);
    glDeleteShader(shader);
    return 0;
}

// Logs the full source first and the driver's messages after it. Call it before the shader is
// deleted, because the messages are read from the shader object.
void ReportCompileFailure(uint32_t shader, const char* source) {
    Log(LogLevel::Info, FixedPrefix::kCompileAndAttachShader138, "\n%s", source);
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<char> infoLog = NameBuffer(logLength);
    glGetShaderInfoLog(shader, static_cast<GLsizei>(infoLog.size()), nullptr, infoLog.data());
    Log(LogLevel::Error, FixedPrefix::kCompileAndAttachShader144, "%s", infoLog.data());
}

// Every stage other than the vertex stage is reported as the fragment stage.
void ReportStageFailure(uint32_t stage) {
    if (stage == GL_VERTEX_SHADER) {
        Log(LogLevel::Warning, FixedPrefix::kOpenGLAPICreateShaderFromSource168,
            "Vertex shader compilation failed.");
    } else {
        Log(LogLevel::Warning, FixedPrefix::kOpenGLAPICreateShaderFromSource176,
            "Fragment shader compilation failed.");
    }
}

bool LinkProgram(ShaderProgram& shader) {
    glLinkProgram(shader.program);
    return ReadLinkResult(shader);
}

// Waits for the link if it is still running. The return value alone decides success: a failed link
// without driver messages gives false and logs nothing here.
bool ReadLinkResult(ShaderProgram& shader) {
    GLint linked = GL_FALSE, logLength = 0;
    glGetProgramiv(shader.program, GL_LINK_STATUS, &linked);
    glGetProgramiv(shader.program, GL_INFO_LOG_LENGTH, &logLength);
    // The length counts the terminator, so 1 means an empty text.
    if (logLength > 1) {
        std::vector<char> infoLog = NameBuffer(logLength);
        glGetProgramInfoLog(shader.program, logLength, nullptr, infoLog.data());
        if (linked != GL_TRUE) {
            Log(LogLevel::Error, FixedPrefix::kOpenGLAPICreateShaderFromSource197,
                "Can't link shader: %s", infoLog.data());
        } else {
            // Kept as a note because a linked program can be shared, and each later user logs its
            // warnings again. A failed one is never shared, so its error is only logged.
            LogNote(shader, LogLevel::Warning, FixedPrefix::kOpenGLAPICreateShaderFromSource199,
                    std::string("Shader compiler: ") + infoLog.data());
        }
    }
    return linked == GL_TRUE;
}

// Call once, and only after a successful link: the reflection steps append to the record's lists,
// so a second call would double them and lose the first buffer's name.
void FinishProgram(ShaderProgram& shader) {
    ReflectUniformBlock(shader);
    ReflectSamplers(shader);
    ReflectVertexAttributes(shader);
    glGenBuffers(1, &shader.uniformBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, shader.uniformBuffer);
    // Needs blockSize from ReflectUniformBlock above. The contents are undefined until
    // OpenGLAPI::UseProgram uploads a block. This binding is not among those OpenGLAPI caches, so
    // changing it here leaves that cache right.
    glBufferData(GL_UNIFORM_BUFFER, shader.blockSize, nullptr, GL_DYNAMIC_DRAW);
}

// Uses Log rather than LogNote, so the list does not grow with each repeat.
void RepeatNotes(const ShaderProgram& shader) {
    for (const ProgramNote& note : shader.notes) {
        Log(note.level, note.prefix, "%s", note.text.c_str());
    }
}

// The match is exact and case-sensitive: "aNormal" is found, "anormal" gives Unknown.
VertexSemantic FindVertexSemantic(const std::string& name) {
    static const struct {
        const char* name;
        VertexSemantic semantic;
    } kSemantics[] = {
        {"aPosition", VertexSemantic::Position},
        {"aTexCoord", VertexSemantic::TexCoord},
        {"aNormal", VertexSemantic::Normal},
        {"aTangent", VertexSemantic::Tangent},
    };
    for (const auto& entry : kSemantics) {
        if (name == entry.name) {
            return entry.semantic;
        }
    }
    return VertexSemantic::Unknown;
}

void ReflectUniformBlock(ShaderProgram& shader) {
    const GLuint block = glGetUniformBlockIndex(shader.program, "Uniforms");
    if (block == GL_INVALID_INDEX) {
        return;  // no block: no members, size 0
    }
    const GLenum properties[] = {GL_NUM_ACTIVE_VARIABLES, GL_BUFFER_DATA_SIZE};
    GLint values[2] = {0, 0};
    glGetProgramResourceiv(shader.program, GL_UNIFORM_BLOCK, block, 2, properties, 2, nullptr,
                           values);
    // In bytes, padding included: under std140 a vec3 followed by a vec4 has offsets 0 and 16 and
    // size 32, not 28.
    shader.blockSize = values[1];
    if (values[0] <= 0) {
        return;
    }

    std::vector<GLint> indices(static_cast<size_t>(values[0]), 0);
    const GLenum activeVariables = GL_ACTIVE_VARIABLES;
    // These are indices into the program's uniform list, not positions in the block, which is why
    // ReadBlockMember looks them up under GL_UNIFORM.
    glGetProgramResourceiv(shader.program, GL_UNIFORM_BLOCK, block, 1, &activeVariables, values[0],
                           nullptr, indices.data());
    for (GLint index : indices) {
        shader.members.push_back(ReadBlockMember(shader.program, static_cast<GLuint>(index)));
    }
}

void ReflectSamplers(ShaderProgram& shader) {
    GLint count = 0, maxLength = 0;
    glGetProgramiv(shader.program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(shader.program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> name = NameBuffer(maxLength);
    for (GLint index = 0; index < count; ++index) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(shader.program, static_cast<GLuint>(index),
                           static_cast<GLsizei>(name.size()), nullptr, &size, &type, name.data());
        // The active uniforms include the members of uniform blocks, which have no location; the
        // type test drops them, as a block cannot hold samplers.
        if (IsSamplerType(type)) {
            shader.samplers.push_back(
                SamplerUniform{name.data(), glGetUniformLocation(shader.program, name.data())});
        }
    }
}

void ReflectVertexAttributes(ShaderProgram& shader) {
    GLint count = 0, maxLength = 0;
    glGetProgramiv(shader.program, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(shader.program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    std::vector<char> name = NameBuffer(maxLength);
    for (GLint index = 0; index < count; ++index) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(shader.program, static_cast<GLuint>(index),
                          static_cast<GLsizei>(name.size()), nullptr, &size, &type, name.data());
        // The index in the driver's list is not the location, so it is asked for by name.
        const GLint location = glGetAttribLocation(shader.program, name.data());
        if (location < 0) {
            continue;  // a built-in input
        }
        const VertexSemantic semantic = FindVertexSemantic(name.data());
        // An unknown name is no failure: the input is still recorded, with semantic Unknown, and
        // the error is repeated for each pass that shares the program.
        if (semantic == VertexSemantic::Unknown) {
            LogNote(shader, LogLevel::Error, FixedPrefix::kOpenGLAPICreateShaderFromSource346,
                    std::string("Unrecognized vertex attribute name: ") + name.data());
        }
        shader.attributes.push_back(
            VertexAttribute{name.data(), ValueTypeOf(type, false), location, semantic});
    }
}
