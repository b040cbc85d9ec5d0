#include <algorithm>
#include <string>

#include "GLTestContext.h"
#include "StubGraphs.h"
#include "shaders/ShaderBuilder.h"

namespace {

template <typename T>
const T* Named(const std::vector<T>& list, const std::string& name) {
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const T& entry) { return entry.name == name; });
    return found != list.end() ? &*found : nullptr;
}

using ShaderCompileTest = GLTest;

class CompileGraph : public GLTest, public testing::WithParamInterface<std::string> {};

// The generated texts compile and link, and reflection finds every block member (a shared block
// keeps them all) and every sampler the program uses under the name the builder bound it to.
TEST_P(CompileGraph, LinksAndReflectsTheBuildersBindingNames) {
    StubGraph graph = MakeStubGraph(GetParam());
    ASSERT_TRUE(graph.vertex && graph.fragment);
    const std::shared_ptr<ShaderSource> source =
        ShaderBuilder::FromStubs(graph.vertex, graph.fragment);
    ASSERT_TRUE(source);

    LogCapture log;
    const auto program =
        gl().CreateShaderFromSource(source->vertexText.c_str(), source->fragmentText.c_str());
    ASSERT_NE(program, nullptr) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();

    EXPECT_EQ(program->members.size(), source->uniformBindings.size());
    for (const UniformBlockMember& member : program->members) {
        const UniformBinding* binding = Named(source->uniformBindings, member.name);
        ASSERT_NE(binding, nullptr) << member.name;
        EXPECT_EQ(member.valueType, binding->type) << member.name;
    }
    for (const UniformBinding& binding : source->uniformBindings) {
        EXPECT_NE(Named(program->members, binding.name), nullptr) << binding.name;
    }
    for (const SamplerUniform& sampler : program->samplers) {
        EXPECT_NE(Named(source->samplerBindings, sampler.name), nullptr) << sampler.name;
    }
}

INSTANTIATE_TEST_SUITE_P(StubGraphs, CompileGraph, testing::ValuesIn(StubGraphNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// The graphs that feed values and read globals show up in reflection with the names and kinds
// the builder chose, so the check above is not vacuous.
TEST_F(ShaderCompileTest, ReflectionSeesNodeValuesGlobalsAndSamplers) {
    struct Case {
        const char* graph;
        std::vector<std::string> members;
        std::vector<std::string> samplers;
    };
    const Case cases[] = {
        {"shared_value", {"gTransformation", "_uniform_1", "_uniform_2", "_uniform_3"}, {}},
        {"texture", {"gTransformation"}, {"_sampler_1"}},
        {"globals",
         {"gTime", "gTransformation", "gSkylightColor", "gSkylightTransformation"},
         {"gGBufferSourceA", "gSkylightTexture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graph);
        StubGraph graph = MakeStubGraph(c.graph);
        const auto source = ShaderBuilder::FromStubs(graph.vertex, graph.fragment);
        ASSERT_TRUE(source);
        const auto program =
            gl().CreateShaderFromSource(source->vertexText.c_str(), source->fragmentText.c_str());
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->members.size(), c.members.size());
        for (const std::string& name : c.members) {
            EXPECT_NE(Named(program->members, name), nullptr) << name;
        }
        EXPECT_EQ(program->samplers.size(), c.samplers.size());
        for (const std::string& name : c.samplers) {
            EXPECT_NE(Named(program->samplers, name), nullptr) << name;
        }
    }
}

// engine/main/uber.shader, as the library holds it, compiles in both stages on its own: its
// helpers are defined whether or not a later stub uses them.
TEST_F(ShaderCompileTest, TheLibraryUberCompilesInBothStages) {
    StubLibrary library;
    library.AddStub("uber", LibraryUberText());
    const std::shared_ptr<StubNode> uber = library.FindStub("uber");
    ASSERT_NE(uber->GetMetadata(), nullptr);
    EXPECT_EQ(uber->GetMetadata()->returnType, ValueType::None);

    const auto vertex = MakeStub(":name \"v\"\nSHADER {\n  gl_Position = vec4(0.0);\n}\n");
    const auto fragment = MakeStub(
        ":name \"f\"\n:output vec4 GBufferTargetA\n"
        "SHADER {\n  GBufferTargetA = vec4(1.0);\n}\n");
    LogCapture log;
    const auto source = ShaderBuilder::FromStubs(vertex, fragment);
    ASSERT_TRUE(source);
    for (const std::string* text : {&source->vertexText, &source->fragmentText}) {
        EXPECT_NE(text->find("float Hash12(vec2 seed)"), std::string::npos);
        EXPECT_NE(text->find("  _func_1();\n  _func_2();\n}\n"), std::string::npos);
    }
    for (const auto& [stage, text] : {std::pair{GL_VERTEX_SHADER, &source->vertexText},
                                      std::pair{GL_FRAGMENT_SHADER, &source->fragmentText}}) {
        const GLuint program = glCreateProgram();
        const GLuint shader = CompileAndAttachShader(program, stage, text->c_str());
        EXPECT_NE(shader, 0u) << log.Dump();
        glDeleteShader(shader);
        glDeleteProgram(program);
    }
    EXPECT_NE(gl().CreateShaderFromSource(source->vertexText.c_str(), source->fragmentText.c_str()),
              nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
}

// A cycle of stubs is written out (the visited set ends the traversal), and the compiler refuses
// the result: the failure is reported and there is no program.
//   a.x <-- b.x <-- a
TEST_F(ShaderCompileTest, AStubCycleFailsToCompileAndIsReported) {
    StubLibrary library;
    library.AddStub("uber", ":name \"uber\"\nSHADER {\n}\n");
    auto a = MakeStub(":name \"a\"\n:returns float\n:param float x\nSHADER {\n  return x;\n}\n");
    auto b = MakeStub(":name \"b\"\n:returns float\n:param float x\nSHADER {\n  return x;\n}\n");
    ASSERT_TRUE(ConnectParam(*a, "x", b));
    ASSERT_TRUE(ConnectParam(*b, "x", a));
    auto fragment = MakeStub(
        ":name \"f\"\n:output vec4 GBufferTargetA\n"
        "SHADER {\n  GBufferTargetA = vec4(1.0);\n}\n");

    LogCapture log;
    const auto source = ShaderBuilder::FromStubs(a, fragment);
    ASSERT_TRUE(source);
    const auto program =
        gl().CreateShaderFromSource(source->vertexText.c_str(), source->fragmentText.c_str());
    EXPECT_EQ(program, nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "[CompileAndAttachShader():144]: "), 1u)
        << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning,
                                  "[OpenGLAPI::CreateShaderFromSource():168]: "
                                  "Vertex shader compilation failed."),
              1u);
    a->FindSlot("x")->Connect(nullptr);  // let the two stubs go
}

}  // namespace
