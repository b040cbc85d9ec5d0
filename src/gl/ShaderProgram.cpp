#include "gl/ShaderProgram.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

#include "core/Logger.h"

namespace {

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

bool IsSamplerType(GLenum glslType) {
    return glslType == GL_SAMPLER_2D || glslType == GL_SAMPLER_2D_MULTISAMPLE ||
           glslType == GL_SAMPLER_2D_SHADOW;
}

// A NUL-terminated name buffer of the length the driver reports (which counts the terminator).
std::vector<char> NameBuffer(GLint length) {
    return std::vector<char>(static_cast<size_t>(std::max(length, 1)), '\0');
}

UniformBlockMember ReadBlockMember(GLuint program, GLuint index) {
    const GLenum properties[] = {GL_NAME_LENGTH, GL_TYPE, GL_LOCATION, GL_OFFSET};
    GLint values[4] = {0, 0, -1, 0};
    glGetProgramResourceiv(program, GL_UNIFORM, index, 4, properties, 4, nullptr, values);
    std::vector<char> name = NameBuffer(values[0]);
    glGetProgramResourceName(program, GL_UNIFORM, index, static_cast<GLsizei>(name.size()), nullptr,
                             name.data());
    return UniformBlockMember{name.data(), ValueTypeOf(static_cast<GLenum>(values[1]), true),
                              values[3]};
}

}  // namespace

// A build that stopped early leaves some names 0; only made objects are deleted.
ShaderProgram::~ShaderProgram() {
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

    Log(LogLevel::Info, FixedPrefix::kCompileAndAttachShader138, "\n%s", source);
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<char> infoLog = NameBuffer(logLength);
    glGetShaderInfoLog(shader, static_cast<GLsizei>(infoLog.size()), nullptr, infoLog.data());
    Log(LogLevel::Error, FixedPrefix::kCompileAndAttachShader144, "%s", infoLog.data());
    glDeleteShader(shader);
    return 0;
}

bool LinkProgram(uint32_t program) {
    glLinkProgram(program);
    GLint linked = GL_FALSE, logLength = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 1) {
        std::vector<char> infoLog = NameBuffer(logLength);
        glGetProgramInfoLog(program, logLength, nullptr, infoLog.data());
        if (linked != GL_TRUE) {
            Log(LogLevel::Error, FixedPrefix::kOpenGLAPICreateShaderFromSource197,
                "Can't link shader: %s", infoLog.data());
        } else {
            Log(LogLevel::Warning, FixedPrefix::kOpenGLAPICreateShaderFromSource199,
                "Shader compiler: %s", infoLog.data());
        }
    }
    return linked == GL_TRUE;
}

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
    shader.blockSize = values[1];
    if (values[0] <= 0) {
        return;
    }

    std::vector<GLint> indices(static_cast<size_t>(values[0]), 0);
    const GLenum activeVariables = GL_ACTIVE_VARIABLES;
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
        const GLint location = glGetAttribLocation(shader.program, name.data());
        if (location < 0) {
            continue;  // a built-in input
        }
        const VertexSemantic semantic = FindVertexSemantic(name.data());
        if (semantic == VertexSemantic::Unknown) {
            Log(LogLevel::Error, FixedPrefix::kOpenGLAPICreateShaderFromSource346,
                "Unrecognized vertex attribute name: %s", name.data());
        }
        shader.attributes.push_back(
            VertexAttribute{name.data(), ValueTypeOf(type, false), location, semantic});
    }
}
