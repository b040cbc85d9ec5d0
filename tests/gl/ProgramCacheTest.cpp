#include "gl/ProgramCache.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GLCallCounter.h"
#include "GLTestContext.h"

namespace {

const char* const kVertex = R"(#version 430
in vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }
)";

const char* const kFragment = R"(#version 430
uniform Uniforms { vec4 gColor; };
uniform sampler2D gTexture;
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = gColor + texture(gTexture, vec2(0.5)); }
)";

const char* const kOtherFragment = R"(#version 430
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = vec4(0.0, 1.0, 0.0, 1.0); }
)";

// An input the meshes have no data for: every build logs its name.
const char* const kUnknownInputVertex = R"(#version 430
in vec2 aPosition;
in float aWeight;
void main() { gl_Position = vec4(aPosition * aWeight, 0.0, 1.0); }
)";

const char* const kBadText = "#version 430\nvoid main() { this is not GLSL; }\n";

const char* const kUnmatchedFragment = R"(#version 430
in vec4 vNeverWritten;
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = vNeverWritten; }
)";

using Lines = std::vector<std::pair<LogLevel, std::string>>;

Lines LinesOf(const LogCapture& log) {
    Lines lines;
    for (const LogCapture::Line& line : log.Lines()) {
        lines.emplace_back(line.level, line.utf8);
    }
    return lines;
}

// Each test has a cache of its own, so that its counts start at zero.
class ProgramCacheTest : public GLTest {
protected:
    // What building in one call logs for the two texts.
    Lines LinesOfADirectBuild(const char* vertex, const char* fragment) {
        LogCapture log;
        gl().CreateShaderFromSource(vertex, fragment);
        return LinesOf(log);
    }

    ProgramCache programs;
};

// Equal texts give the one program; another text gives another; the counts say which was built
// and which was shared.
TEST_F(ProgramCacheTest, EqualTextsShareOneProgram) {
    GLCallCounter<__glewCreateProgram> made;
    const auto first = programs.Acquire(kVertex, kFragment);
    const auto second = programs.Acquire(kVertex, kFragment);
    const auto other = programs.Acquire(kVertex, kOtherFragment);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first->program, other->program);
    EXPECT_EQ(made.Count(), 2);

    const ProgramCounts counts = programs.GetCounts();
    EXPECT_EQ(counts.requested, 3u);
    EXPECT_EQ(counts.distinct, 2u);
    EXPECT_EQ(counts.linked, 2u);
    EXPECT_EQ(counts.shared, 1u);
    EXPECT_EQ(counts.failed, 0u);
    EXPECT_EQ(counts.live, 2u);
    EXPECT_GT(counts.compileSeconds, 0.0);
}

// When the last holder lets go, the program and its shaders and buffer are gone from OpenGL, and
// the next request builds a new one.
TEST_F(ProgramCacheTest, TheLastHolderLettingGoDeletesTheProgram) {
    auto first = programs.Acquire(kVertex, kFragment);
    auto second = programs.Acquire(kVertex, kFragment);
    ASSERT_NE(first, nullptr);
    const GLuint program = first->program;
    const GLuint shaders[] = {first->vertexShader, first->fragmentShader};
    const GLuint buffer = first->uniformBuffer;

    first.reset();
    EXPECT_TRUE(glIsProgram(program));
    EXPECT_EQ(programs.GetCounts().live, 1u);
    second.reset();
    EXPECT_FALSE(glIsProgram(program));
    for (GLuint shader : shaders) {
        EXPECT_FALSE(glIsShader(shader));
    }
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ(programs.GetCounts().live, 0u);

    const auto again = programs.Acquire(kVertex, kFragment);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(glIsProgram(again->program));
    EXPECT_EQ(programs.GetCounts().linked, 2u);
    EXPECT_EQ(programs.GetCounts().shared, 1u);
}

// A failed build is not kept: each request compiles again and logs what a build in one call logs,
// line for line, submitted first or not.
TEST_F(ProgramCacheTest, EveryRequestOfAFailingTextLogsItsOwnFailure) {
    const struct {
        const char* name;
        const char* vertex;
        const char* fragment;
    } cases[] = {
        {"vertex", kBadText, kFragment},
        {"fragment", kVertex, kBadText},
        {"link", kVertex, kUnmatchedFragment},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines expected = LinesOfADirectBuild(c.vertex, c.fragment);
        ASSERT_FALSE(expected.empty());
        for (const bool submitted : {false, true}) {
            SCOPED_TRACE(submitted ? "submitted" : "at once");
            for (int request = 0; request < 2; ++request) {
                LogCapture log;
                if (submitted) {
                    programs.Submit(c.vertex, c.fragment);
                    EXPECT_TRUE(log.Lines().empty()) << log.Dump();
                }
                EXPECT_EQ(programs.Acquire(c.vertex, c.fragment), nullptr);
                EXPECT_EQ(LinesOf(log), expected) << log.Dump();
            }
        }
    }
    EXPECT_EQ(programs.GetCounts().failed, 12u);
    EXPECT_EQ(programs.GetCounts().linked, 0u);
}

// What a successful build logs (here an input without mesh data) is logged again for each
// request that shares the program.
TEST_F(ProgramCacheTest, ASharedProgramLogsItsBuildsLinesAgain) {
    const Lines expected = LinesOfADirectBuild(kUnknownInputVertex, kOtherFragment);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(expected[0].second,
              "[OpenGLAPI::CreateShaderFromSource():346]: Unrecognized vertex attribute name: "
              "aWeight");
    std::vector<std::shared_ptr<ShaderProgram>> held;
    for (int request = 0; request < 3; ++request) {
        LogCapture log;
        held.push_back(programs.Acquire(kUnknownInputVertex, kOtherFragment));
        EXPECT_EQ(LinesOf(log), expected) << request;
    }
    EXPECT_EQ(held[0], held[2]);
}

// A submitted build asks the driver for nothing until it is asked for, then gives the same program
// a build in one call gives. Submitting what lives or waits already makes nothing.
TEST_F(ProgramCacheTest, ASubmittedBuildIsFinishedWhenAskedFor) {
    if (!programs.CompilesInParallel()) {
        GTEST_SKIP() << "the driver does not compile in threads of its own";
    }
    {
        GLCallCounter<__glewGetShaderiv> shaderQueries;
        GLCallCounter<__glewGetProgramiv> programQueries;
        GLCallCounter<__glewCreateProgram> made;
        programs.Submit(kVertex, kFragment);
        programs.Submit(kVertex, kFragment);
        EXPECT_EQ(made.Count(), 1);
        EXPECT_EQ(shaderQueries.Count() + programQueries.Count(), 0);
    }
    const auto direct = gl().CreateShaderFromSource(kVertex, kFragment);
    GLCallCounter<__glewCreateProgram> made;
    const auto finished = programs.Acquire(kVertex, kFragment);
    EXPECT_EQ(made.Count(), 0);
    ASSERT_NE(finished, nullptr);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(finished->blockSize, direct->blockSize);
    ASSERT_EQ(finished->members.size(), 1u);
    EXPECT_EQ(finished->members[0].name, "gColor");
    ASSERT_EQ(finished->samplers.size(), 1u);
    EXPECT_EQ(finished->samplers[0].location, direct->samplers[0].location);
    ASSERT_EQ(finished->attributes.size(), 1u);
    EXPECT_EQ(finished->attributes[0].semantic, VertexSemantic::Position);
    EXPECT_NE(finished->uniformBuffer, 0u);

    programs.Submit(kVertex, kFragment);  // lives: nothing to start
    EXPECT_EQ(made.Count(), 0);
    EXPECT_EQ(programs.GetCounts().linked, 1u);
}

// A cache that goes with a build nobody asked for deletes it; the driver keeps nothing of it.
TEST_F(ProgramCacheTest, GoingDeletesTheBuildsNobodyAskedFor) {
    auto own = std::make_unique<ProgramCache>();
    if (!own->CompilesInParallel()) {
        GTEST_SKIP() << "the driver does not compile in threads of its own";
    }
    GLCallCounter<__glewCreateProgram> made;
    GLCallCounter<__glewDeleteProgram> deleted;
    GLCallCounter<__glewDeleteShader> deletedShaders;
    own->Submit(kVertex, kOtherFragment);
    own.reset();
    EXPECT_EQ(made.Count(), 1);
    EXPECT_EQ(deleted.Count(), 1);
    EXPECT_EQ(deletedShaders.Count(), 2);
}

}  // namespace
