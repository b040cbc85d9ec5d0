/*
 * Builds programs from shader texts and compares the reflected record with what the driver reports
 * when asked directly. The large pair of texts covers the block member types, samplers and
 * attributes, and the plain pair covers a program without a uniform block. Further tests follow a
 * program through its life: failed builds that must clean up after themselves, the upload of the
 * block, the binding of a sampler to a texture unit, and the deletion of the GL objects with the
 * record. Much of this reads context state such as the current program, the bound buffer or the
 * active texture unit, so the order of the calls matters.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "GLTestContext.h"

namespace {

// Both stages include this one text, so their declarations of the block cannot differ, which would
// fail the link. It names no std140 layout, so the offsets are the driver's choice and have to be
// queried.
const std::string kBlock = R"(
uniform Uniforms {
    float gTime;
    vec2 gViewportSize;
    vec3 gLightDirection;
    vec4 gColor;
    mat4 gWorld;
    int gCount;
};
)";

// Every input is used in the result, since the linker may drop an unused one and it would then be
// missing from the reflected attributes. kBlock must stay defined above this string: within one
// file, such objects are initialised in the order of their definitions.
const std::string kVertex = "#version 430\n" + kBlock + R"(
in vec3 aPosition;
in vec2 aTexCoord;
in vec3 aNormal;
in vec4 aTangent;
in float aWeight;
out vec4 vColor;
void main() {
    vColor = gColor * aWeight + vec4(aNormal, 0.0) + aTangent + vec4(aTexCoord, gViewportSize)
           + vec4(gLightDirection, gTime) * float(gCount + gl_VertexID);
    gl_Position = gWorld * vec4(aPosition, 1.0);
}
)";

// Uses three different sampler types and one plain float outside the block, gLoose, which the
// reflection must leave out of the sampler list.
const std::string kFragment = "#version 430\n" + kBlock + R"(
uniform sampler2D gTexture;
uniform sampler2DMS gMultisample;
uniform sampler2DShadow gShadow;
uniform float gLoose;
in vec4 vColor;
layout(location = 0) out vec4 GBufferTargetA;
void main() {
    GBufferTargetA = vColor + texture(gTexture, vec2(0.5)) + texelFetch(gMultisample, ivec2(0), 0)
                   + vec4(texture(gShadow, vec3(0.5))) + vec4(gLoose);
}
)";

const char* const kPlainVertex = R"(#version 430
in vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }
)";

const char* const kPlainFragment = R"(#version 430
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = vec4(1.0); }
)";

// Works on any record type with a `name`. The pointer leads into `list` itself and is valid only
// while that vector lives unchanged; a missing name gives nullptr.
template <typename T, typename Name>
const T* Find(const std::vector<T>& list, const Name& name) {
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const T& entry) { return entry.name == name; });
    return found != list.end() ? &*found : nullptr;
}

using ShaderProgramTest = GLTest;

TEST_F(ShaderProgramTest, ReflectsBlockMembersAtTheDriversOffsets) {
    LogCapture log;
    const auto shader = gl().CreateShaderFromSource(kVertex.c_str(), kFragment.c_str());
    ASSERT_NE(shader, nullptr) << log.Dump();

    const struct {
        const char* name;
        ValueType type;
    } expected[] = {
        {"gTime", ValueType::Float},          {"gViewportSize", ValueType::Vec2},
        {"gLightDirection", ValueType::Vec3}, {"gColor", ValueType::Vec4},
        {"gWorld", ValueType::Matrix},        {"gCount", ValueType::None},  // int: not a value type
    };
    ASSERT_EQ(shader->members.size(), std::size(expected));
    for (const auto& entry : expected) {
        const UniformBlockMember* member = Find(shader->members, entry.name);
        ASSERT_NE(member, nullptr) << entry.name;
        EXPECT_EQ(member->valueType, entry.type) << entry.name;
        // Both start values mean "not found": an unknown name leaves GL_INVALID_INDEX, and OpenGL
        // reports the offset -1 for a uniform outside any block. Neither can be mistaken for a
        // real offset such as 0.
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(shader->program, 1, &entry.name, &index);
        GLint offset = -1;
        glGetActiveUniformsiv(shader->program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        EXPECT_EQ(member->offset, offset) << entry.name;
    }

    GLint size = 0;
    glGetActiveUniformBlockiv(shader->program, glGetUniformBlockIndex(shader->program, "Uniforms"),
                              GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    EXPECT_EQ(shader->blockSize, size);
    // The bare members take 4 + 8 + 12 + 16 + 64 + 4 = 108 bytes. Alignment can only add to that,
    // so a smaller block would have lost a member.
    EXPECT_GE(shader->blockSize, 4 + 8 + 12 + 16 + 64 + 4);
    glBindBuffer(GL_UNIFORM_BUFFER, shader->uniformBuffer);
    GLint bufferSize = -1;
    // The buffer has its full size as soon as the program is created, before the first UseProgram.
    glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &bufferSize);
    EXPECT_EQ(bufferSize, shader->blockSize);
}

TEST_F(ShaderProgramTest, ReflectsSamplersAndAttributesWithSemantics) {
    LogCapture log;
    const auto shader = gl().CreateShaderFromSource(kVertex.c_str(), kFragment.c_str());
    ASSERT_NE(shader, nullptr) << log.Dump();

    ASSERT_EQ(shader->samplers.size(), 3u);  // not gLoose, which is no sampler
    for (const char* name : {"gTexture", "gMultisample", "gShadow"}) {
        const SamplerUniform* sampler = Find(shader->samplers, name);
        ASSERT_NE(sampler, nullptr) << name;
        // glGetUniformLocation gives -1 for an unknown name, so equality alone could hold for two
        // failures; the check for at least 0 rules that out.
        EXPECT_EQ(sampler->location, glGetUniformLocation(shader->program, name));
        EXPECT_GE(sampler->location, 0);
    }

    const struct {
        const char* name;
        ValueType type;
        VertexSemantic semantic;
    } expected[] = {
        {"aPosition", ValueType::Vec3, VertexSemantic::Position},
        {"aTexCoord", ValueType::Vec2, VertexSemantic::TexCoord},
        {"aNormal", ValueType::Vec3, VertexSemantic::Normal},
        {"aTangent", ValueType::Vec4, VertexSemantic::Tangent},
        {"aWeight", ValueType::Float, VertexSemantic::Unknown},
    };
    ASSERT_EQ(shader->attributes.size(), std::size(expected));  // gl_VertexID is not listed
    for (const auto& entry : expected) {
        const VertexAttribute* attribute = Find(shader->attributes, entry.name);
        ASSERT_NE(attribute, nullptr) << entry.name;
        EXPECT_EQ(attribute->valueType, entry.type) << entry.name;
        EXPECT_EQ(attribute->semantic, entry.semantic) << entry.name;
        EXPECT_EQ(attribute->location, glGetAttribLocation(shader->program, entry.name));
    }
    // An unknown attribute name is logged as an error but does not fail the build: aWeight is
    // still listed, with its type and location. The four known names must log nothing, hence
    // exactly one line.
    EXPECT_EQ(log.Lines().size(), 1u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "[OpenGLAPI::CreateShaderFromSource():346]: Unrecognized vertex "
                                  "attribute name: aWeight"),
              1u)
        << log.Dump();
}

TEST_F(ShaderProgramTest, FailuresLogTheReasonDeleteWhatWasMadeAndGiveNothing) {
    const char* const badVertex = "#version 430\nvoid main() { gl_Position = undefinedThing; }\n";
    const char* const badFragment =
        "#version 430\nout vec4 colour;\nvoid main() { colour = brokenThing; }\n";
    const char* const unmatchedFragment = R"(#version 430
in vec4 vNeverWritten;
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = vNeverWritten; }
)";
    // One way for a build to fail and what it must leave behind. The expected lines are searched
    // for as parts of a log line, so a prefix is enough where the driver adds its own text.
    // `warningLine` is checked only if `failedSource` is not empty, which leaves it out of the
    // link case.
    struct Case {
        std::string name;
        const char* vertex;
        const char* fragment;
        std::string failedSource;  // logged at Info; empty when compiling succeeded
        std::string errorLine;
        std::string warningLine;
        // Expected calls to glDeleteShader: 1 if the vertex text is bad, 2 once the build has got
        // as far as the fragment shader, whether that fails to compile or the link fails.
        int deletedShaders;
    };
    const Case cases[] = {
        {"vertex", badVertex, kPlainFragment, badVertex, "[CompileAndAttachShader():144]: ",
         "[OpenGLAPI::CreateShaderFromSource():168]: Vertex "
         "shader compilation failed.",
         1},
        {"fragment", kPlainVertex, badFragment, badFragment, "[CompileAndAttachShader():144]: ",
         "[OpenGLAPI::CreateShaderFromSource():176]: Fragment shader compilation failed.", 2},
        {"link", kPlainVertex, unmatchedFragment, "",
         "[OpenGLAPI::CreateShaderFromSource():197]: Can't link shader: ", "", 2},
    };
    for (const Case& test : cases) {
        LogCapture log;
        // The counters and the log are made anew in each round, so they cover this case's build
        // alone.
        GLCallCounter<__glewDeleteProgram> programDeletes;
        GLCallCounter<__glewDeleteShader> shaderDeletes;
        GLCallCounter<__glewGenBuffers> buffers;
        EXPECT_EQ(gl().CreateShaderFromSource(test.vertex, test.fragment), nullptr) << test.name;
        EXPECT_EQ(programDeletes.Count(), 1) << test.name;
        EXPECT_EQ(shaderDeletes.Count(), test.deletedShaders) << test.name;
        // The uniform buffer may be made only after a successful link, so a failed build has none
        // to delete.
        EXPECT_EQ(buffers.Count(), 0) << test.name;

        EXPECT_EQ(log.CountContaining(LogLevel::Error, test.errorLine), 1u) << test.name << "\n"
                                                                            << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << test.name << "\n" << log.Dump();
        if (!test.failedSource.empty()) {
            // The failed source is logged on a new line after the prefix, which is why the text
            // searched for contains a line break.
            EXPECT_EQ(log.CountContaining(LogLevel::Info,
                                          "[CompileAndAttachShader():138]: \n" + test.failedSource),
                      1u)
                << test.name << "\n"
                << log.Dump();
            EXPECT_EQ(log.CountContaining(LogLevel::Warning, test.warningLine), 1u)
                << test.name << "\n"
                << log.Dump();
        }
        // The driver's own words follow the prefix.
        for (const auto& line : log.Lines()) {
            if (line.level == LogLevel::Error) {
                // A line with the prefix alone must not pass. The compile prefix has 32
                // characters, so the whole line has to be longer than 37.
                EXPECT_GT(line.utf8.size(), test.errorLine.size() + 5) << line.utf8;
            }
        }
    }
}

TEST_F(ShaderProgramTest, CompileAndAttachShaderAttachesOnlyWhatCompiled) {
    const GLuint program = glCreateProgram();
    LogCapture log;
    const GLuint shader = CompileAndAttachShader(program, GL_VERTEX_SHADER, kPlainVertex);
    EXPECT_NE(shader, 0u);
    // A text that does not compile gives 0 and stays unattached, so the program below has one
    // attached shader, the vertex shader, and not two.
    EXPECT_EQ(CompileAndAttachShader(program, GL_FRAGMENT_SHADER, "not GLSL at all"), 0u);
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // Deleting the program detaches its shader, so the shader can then be freed at once; while
    // attached it would only be marked for deletion.
    glDeleteProgram(program);
    glDeleteShader(shader);
}

TEST_F(ShaderProgramTest, AProgramWithoutTheBlockHasNoMembersAndAnEmptyBuffer) {
    const auto shader = gl().CreateShaderFromSource(kPlainVertex, kPlainFragment);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->members.empty());
    EXPECT_EQ(shader->blockSize, 0);
    EXPECT_NE(shader->uniformBuffer, 0u);

    // With a block size of 0 there are no bytes to take, so no staging data is needed.
    gl().UseProgram(*shader, nullptr);
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), shader->uniformBuffer);
    GLint size = -1;
    // Asks through the general uniform buffer target, not binding point 0. Binding a buffer to an
    // indexed point also binds it to the general target, which is why this reaches the program's
    // buffer.
    glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 0);
}

TEST_F(ShaderProgramTest, UseProgramUploadsTheWholeBlockAtBindingPointZero) {
    const auto shader = gl().CreateShaderFromSource(kVertex.c_str(), kFragment.c_str());
    ASSERT_NE(shader, nullptr);
    std::vector<uint8_t> staging(static_cast<size_t>(shader->blockSize), 0);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    std::memcpy(staging.data() + Find(shader->members, "gColor")->offset, color, sizeof(color));
    const float time = 3.5f;
    std::memcpy(staging.data() + Find(shader->members, "gTime")->offset, &time, sizeof(time));

    gl().UseProgram(*shader, staging.data());
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), shader->program);
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), shader->uniformBuffer);
    // Filled with 0xEE so that a read that wrote nothing cannot look like the staging block, whose
    // untouched bytes are 0. The comparison covers the whole block, including padding and members
    // that were never set.
    std::vector<uint8_t> uploaded(staging.size(), 0xEE);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(uploaded.size()),
                       uploaded.data());
    EXPECT_EQ(uploaded, staging);
}

TEST_F(ShaderProgramTest, BindSamplerPointsTheSamplerAtItsUnit) {
    const auto shader = gl().CreateShaderFromSource(kVertex.c_str(), kFragment.c_str());
    ASSERT_NE(shader, nullptr);
    const GLuint texture = gl().CreateTexture(2, 2, TextureFormat::Depth32F, false, false, false);
    // The temporary vector lives until the end of this statement, long enough for the upload. The
    // program has to be current before BindSampler, which is not told which program it works for.
    gl().UseProgram(*shader, std::vector<uint8_t>(shader->blockSize).data());
    const SamplerUniform* shadow = Find(shader->samplers, "gShadow");
    gl().BindSampler(*shadow, texture, 4, false);

    GLint unit = -1;
    glGetUniformiv(shader->program, shadow->location, &unit);
    EXPECT_EQ(unit, 4);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // GL_TEXTURE_BINDING_2D reports on the active unit only, so this finds the texture because
    // BindSampler leaves unit 4 active.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE4);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    gl().DeleteTexture(texture);
}

TEST_F(ShaderProgramTest, DestroyingTheRecordDeletesItsObjects) {
    auto shader = gl().CreateShaderFromSource(kVertex.c_str(), kFragment.c_str());
    ASSERT_NE(shader, nullptr);
    // Copied before the reset, since the record holding these names is gone afterwards.
    const GLuint program = shader->program, vertex = shader->vertexShader,
                 fragment = shader->fragmentShader, buffer = shader->uniformBuffer;
    // A program in use is only marked for deletion and would still count as a program after the
    // reset, and its attached shaders would stay as well.
    glUseProgram(0);
    EXPECT_TRUE(glIsProgram(program));
    EXPECT_TRUE(glIsBuffer(buffer));
    shader.reset();
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(vertex));
    EXPECT_FALSE(glIsShader(fragment));
    EXPECT_FALSE(glIsBuffer(buffer));
}

// Needs no GL context, hence no fixture. Another case, a longer name that starts with a known one,
// and an empty name all give Unknown.
TEST(VertexSemantic, IsFoundByExactName) {
    EXPECT_EQ(FindVertexSemantic("aPosition"), VertexSemantic::Position);
    EXPECT_EQ(FindVertexSemantic("aTexCoord"), VertexSemantic::TexCoord);
    EXPECT_EQ(FindVertexSemantic("aNormal"), VertexSemantic::Normal);
    EXPECT_EQ(FindVertexSemantic("aTangent"), VertexSemantic::Tangent);
    EXPECT_EQ(FindVertexSemantic("aposition"), VertexSemantic::Unknown);
    EXPECT_EQ(FindVertexSemantic("aPosition2"), VertexSemantic::Unknown);
    EXPECT_EQ(FindVertexSemantic(""), VertexSemantic::Unknown);
}

}  // namespace
