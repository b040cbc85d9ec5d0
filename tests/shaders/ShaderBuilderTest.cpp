/*
 * Builds shader sources from small stub graphs and checks the generated text, the uniform and
 * sampler bindings and the exact log lines. Stubs are made from short texts, wired through their
 * parameter slots and passed as a vertex and fragment pair to ShaderBuilder::FromStubs. Most
 * failures still return a source object, only an empty one, so the tests tell them apart by the
 * captured log. Tests on the fixture share a library that holds the "uber" stub and a log capture
 * that is cleared before each build.
 */
#include "shaders/ShaderBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "StubGraphs.h"

namespace {

const char* const kUber = ":name \"uber\"\nSHADER {\n}\n";
// Matched as literal text, including the function name and the number in the brackets, so a change
// to either in the logged message breaks the tests that use it.
const char* const kFailed = "[ShaderBuilder::ShaderBuilder():75]: Shader source creation failed";

// Keeps a stub library and a log capture alive for the whole test. FromStubs takes no library
// argument, yet a build succeeds only while a library with "uber" exists, so the member must
// outlive each build.
struct ShaderBuilderFixture : testing::Test {
    StubLibrary library;
    LogCapture capture;

    ShaderBuilderFixture() { library.AddStub("uber", kUber); }

    // Clears the capture first, so that line counts and indexes in a test refer to this build
    // alone and not to the setup or an earlier build.
    std::shared_ptr<ShaderSource> Build(const std::shared_ptr<StubNode>& vertex,
                                        const std::shared_ptr<StubNode>& fragment) {
        capture.Clear();
        return ShaderBuilder::FromStubs(vertex, fragment);
    }
};

// Counts occurrences by resuming the search one character after the start of the last match, so
// overlapping matches count too: "aa" occurs twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A null stub is the one failure here that yields a null source; the vertex stub and the fragment
// stub each have their own message.
TEST_F(ShaderBuilderFixture, MissingStubsGiveNoSource) {
    auto stub = MakeStub(":name \"s\"\n");
    EXPECT_EQ(Build(nullptr, stub), nullptr);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error,
                                      "[ShaderBuilder::FromStubs():9]: vertex stub is nullptr"),
              1u);
    EXPECT_EQ(Build(stub, nullptr), nullptr);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error,
                                      "[ShaderBuilder::FromStubs():13]: fragment stub is nullptr"),
              1u);
}

// Unlike a null stub, a root stub without metadata still yields a source object, with empty texts
// and bindings. A caller that checks only the pointer would take this for success.
TEST_F(ShaderBuilderFixture, StubsWithoutMetadataGiveAnEmptySource) {
    auto named = MakeStub(":name \"s\"\n");
    auto unnamed = std::make_shared<StubNode>();
    auto source = Build(unnamed, named);
    ASSERT_TRUE(source);
    EXPECT_EQ(
        capture.CountContaining(
            LogLevel::Error, "[ShaderBuilder::ShaderBuilder():40]: Vertex stub has no metadata."),
        1u);
    EXPECT_TRUE(source->vertexText.empty() && source->fragmentText.empty());

    source = Build(named, unnamed);
    EXPECT_EQ(
        capture.CountContaining(
            LogLevel::Error, "[ShaderBuilder::ShaderBuilder():45]: Fragment stub has no metadata."),
        1u);
    EXPECT_TRUE(source->vertexText.empty() && source->uniformBindings.empty());
}

TEST_F(ShaderBuilderFixture, ReportsTheStubsItBuilds) {
    auto vertex = MakeStub(":name \"v\"\n");
    auto fragment = MakeStub(":name \"f\"\n");
    Build(vertex, fragment);
    const std::vector<std::string> expected = {
        "[ShaderBuilder::ShaderBuilder():51]: Analyzing stubs, vs: 'v', fs: 'f' ...",
        "[ShaderBuilder::ShaderBuilder():68]: Building vertex shader source for 'v'...",
        "[ShaderBuilder::ShaderBuilder():71]: Building fragment shader source for 'f'...",
    };
    // The exact size also rules out extra warnings or errors; it is asserted first because the
    // loop indexes the captured lines by position.
    ASSERT_EQ(capture.Lines().size(), expected.size()) << capture.Dump();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(capture.Lines()[i].level, LogLevel::Info);
        EXPECT_EQ(capture.Lines()[i].utf8, expected[i]);
    }
}

TEST(ShaderBuilder, WithoutUberEveryBuildFails) {
    LogCapture capture;
    // The vertex stub declares a global so that the empty uniform list below means something: a
    // failed build must not leave a binding for gTime behind.
    auto vertex = MakeStub(":name \"v\"\n:global float gTime\n");
    auto fragment = MakeStub(":name \"f\"\n");
    for (bool withLibrary : {false, true}) {
        SCOPED_TRACE(withLibrary);
        // The first round has no library at all, the second an empty one. Both must fail in the
        // same way, with one error and an empty source.
        auto library = withLibrary ? std::make_unique<StubLibrary>() : nullptr;
        capture.Clear();
        auto source = ShaderBuilder::FromStubs(vertex, fragment);
        ASSERT_TRUE(source);
        EXPECT_EQ(capture.CountContaining(LogLevel::Error, kFailed), 1u);
        EXPECT_TRUE(source->vertexText.empty() && source->fragmentText.empty());
        EXPECT_TRUE(source->uniformBindings.empty() && source->samplerBindings.empty());
    }
}

TEST_F(ShaderBuilderFixture, AParameterWithoutSlotAbortsTheBuild) {
    auto vertex = MakeStub(":name \"v\"\n:param mat4 bones\n");
    auto fragment = MakeStub(":name \"f\"\n");
    auto source = Build(vertex, fragment);
    ASSERT_TRUE(source);
    // The three lines are the opening "Analyzing" message, the warning and the final error.
    // Neither "Building" message appears, so the build stops before it writes text for either
    // stage.
    ASSERT_EQ(capture.Lines().size(), 3u) << capture.Dump();
    EXPECT_EQ(capture.Lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(capture.Lines()[1].utf8,
              "[ShaderBuilder::TraverseDependencies():136]: Incomplete shader graph.");
    EXPECT_EQ(capture.Lines()[2].utf8, kFailed);
    EXPECT_TRUE(source->vertexText.empty());
}

// Here the stub without metadata is fed into a parameter instead of being passed as a root, so the
// root checks let the build start. It then fails while globals are collected, and two errors are
// logged: the specific one and the general one.
TEST_F(ShaderBuilderFixture, AStubWithoutMetadataInTheGraphAbortsTheBuild) {
    auto vertex = MakeStub(":name \"v\"\n:param vec4 color\n");
    auto unnamed = std::make_shared<StubNode>();
    ASSERT_TRUE(ConnectParam(*vertex, "color", unnamed));
    auto source = Build(vertex, MakeStub(":name \"f\"\n"));
    EXPECT_EQ(capture.CountContaining(
                  LogLevel::Error,
                  "[ShaderBuilder::AddGlobalsToDependencies():232]: Can't build shader source."),
              1u);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, kFailed), 1u);
}

TEST(ShaderBuilder, BindsGlobalsFirstThenEachValueNodeOnce) {
    StubGraph graph = MakeStubGraph("shared_value");
    auto source = ShaderBuilder::FromStubs(graph.vertex, graph.fragment);
    ASSERT_TRUE(source);
    const auto& uniforms = source->uniformBindings;
    // One global and three value nodes: the shared Float, a Vec3 and the default node of the unfed
    // slot. A binding has either a global member or a node: globals have a null node, value nodes
    // have member None. The first value node is named _uniform_1 and sits at index 1 because the
    // global takes index 0.
    ASSERT_EQ(uniforms.size(), 4u);
    EXPECT_EQ(uniforms[0].name, "gTransformation");
    EXPECT_EQ(uniforms[0].member, GlobalUniform::gTransformation);
    EXPECT_EQ(uniforms[0].node, nullptr);
    EXPECT_EQ(uniforms[0].type, ValueType::Matrix);
    // The Float node feeding both stages is one uniform.
    EXPECT_EQ(uniforms[1].name, "_uniform_1");
    EXPECT_EQ(uniforms[1].node, graph.values[0]);
    EXPECT_EQ(uniforms[1].member, GlobalUniform::None);
    EXPECT_EQ(uniforms[1].type, ValueType::Float);
    EXPECT_EQ(uniforms[2].node, graph.values[1]);
    EXPECT_EQ(uniforms[2].type, ValueType::Vec3);
    // An unfed parameter reads its slot's default node.
    EXPECT_EQ(uniforms[3].node, graph.fragment->FindSlot("unfed")->GetDirectNode());
    EXPECT_TRUE(source->samplerBindings.empty());
}

TEST(ShaderBuilder, BindsTexturesWithAndWithoutATexture) {
    StubGraph graph = MakeStubGraph("texture");
    auto source = ShaderBuilder::FromStubs(graph.vertex, graph.fragment);
    ASSERT_TRUE(source);
    const auto& samplers = source->samplerBindings;
    // Both texture nodes get a sampler binding, whether or not a texture is set. What differs is
    // the _CONNECTED define, checked below: albedo has it once and detail has none, so shader code
    // can test for it.
    ASSERT_EQ(samplers.size(), 2u);
    EXPECT_EQ(samplers[0].name, "_sampler_1");
    EXPECT_EQ(samplers[0].node, graph.values[0]);
    EXPECT_EQ(samplers[1].name, "_sampler_2");
    EXPECT_EQ(samplers[1].node, graph.values[1]);
    for (const SamplerBinding& binding : samplers) {
        EXPECT_EQ(binding.member, GlobalUniform::None);
        EXPECT_FALSE(binding.multisample || binding.shadow);
    }
    EXPECT_EQ(CountOf(source->fragmentText, "#define albedo_CONNECTED\n"), 1u);
    EXPECT_EQ(CountOf(source->fragmentText, "#define detail_CONNECTED"), 0u);
}

TEST(ShaderBuilder, BindsEachGlobalOnceAsFirstDeclared) {
    StubGraph graph = MakeStubGraph("globals");
    auto source = ShaderBuilder::FromStubs(graph.vertex, graph.fragment);
    ASSERT_TRUE(source);
    std::vector<std::string> uniforms;
    for (const UniformBinding& binding : source->uniformBindings) {
        EXPECT_EQ(binding.node, nullptr);
        EXPECT_EQ(GetGlobalUniformName(binding.member), binding.name);
        uniforms.push_back(binding.name);
    }
    // The comparison is on the whole ordered list, so a repeated global or a changed order fails,
    // not just a missing name.
    EXPECT_EQ(uniforms, (std::vector<std::string>{"gTime", "gTransformation", "gSkylightColor",
                                                  "gSkylightTransformation"}));
    // Texture globals go to their own list, and the multisample and shadow flags must survive into
    // the binding.
    ASSERT_EQ(source->samplerBindings.size(), 2u);
    EXPECT_EQ(source->samplerBindings[0].member, GlobalUniform::gGBufferSourceA);
    EXPECT_TRUE(source->samplerBindings[0].multisample);
    EXPECT_EQ(source->samplerBindings[1].member, GlobalUniform::gSkylightTexture);
    EXPECT_TRUE(source->samplerBindings[1].shadow);
}

TEST_F(ShaderBuilderFixture, NumbersStubsPerStage) {
    //   shared --> vertex stub
    //   shared --> fragment stub (via a middle stub)
    auto shared = MakeStub(":name \"shared\"\n:returns float\nSHADER { return 1.0; }\n");
    auto middle = MakeStub(":name \"m\"\n:returns float\n:param float x\n");
    auto vertex = MakeStub(":name \"v\"\n:param float x\n");
    auto fragment = MakeStub(":name \"f\"\n:param float x\n");
    ASSERT_TRUE(ConnectParam(*vertex, "x", shared));
    ASSERT_TRUE(ConnectParam(*middle, "x", shared));
    ASSERT_TRUE(ConnectParam(*fragment, "x", middle));
    auto source = Build(vertex, fragment);
    ASSERT_TRUE(source);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u) << capture.Dump();
    // Numbers follow call order, inputs before the stubs that use them, and start again for each
    // stage. In the vertex text shared is 2 and the root 3; in the fragment text shared is 2,
    // middle 3 and the root 4. A result variable carries the number of the function that fills it,
    // and roots that return nothing get no variable.
    EXPECT_NE(source->vertexText.find("  float _var_2 = _func_2();\n  _func_3(_var_2);\n"),
              std::string::npos);
    EXPECT_NE(source->fragmentText.find("  float _var_2 = _func_2();\n"
                                        "  float _var_3 = _func_3(_var_2);\n"
                                        "  _func_4(_var_3);\n"),
              std::string::npos);
}

// A cycle of stubs ends at the visited set; the text is written, and only the compiler objects.
//   a.x <-- b.x <-- a  (and c.x <-- c)
TEST_F(ShaderBuilderFixture, ACycleOfStubsEndsTheTraversal) {
    auto a = MakeStub(":name \"a\"\n:returns float\n:param float x\n");
    auto b = MakeStub(":name \"b\"\n:returns float\n:param float x\n");
    auto c = MakeStub(":name \"c\"\n:returns float\n:param float x\n");
    ASSERT_TRUE(ConnectParam(*a, "x", b));
    ASSERT_TRUE(ConnectParam(*b, "x", a));
    ASSERT_TRUE(ConnectParam(*c, "x", c));
    auto source = Build(a, c);
    ASSERT_TRUE(source);
    EXPECT_EQ(capture.CountContaining(kFailed), 0u) << capture.Dump();
    // Two defines mean that a and b were each written once. Each call takes the other's variable,
    // so the first line reads _var_3 before its declaration; that is what a GLSL compiler would
    // reject.
    EXPECT_EQ(CountOf(source->vertexText, "#define SHADER float"), 2u);
    EXPECT_NE(source->vertexText.find("  float _var_2 = _func_2(_var_3);\n"
                                      "  float _var_3 = _func_3(_var_2);\n"),
              std::string::npos);
    EXPECT_NE(source->fragmentText.find("  float _var_2 = _func_2(_var_2);\n"), std::string::npos);
    // Break the cycles so the nodes can be freed.
    a->FindSlot("x")->Connect(nullptr);
    // One cut per cycle is enough: a no longer refers to b, and c referred only to itself.
    c->FindSlot("x")->Connect(nullptr);
}

// Documents can chain stubs without limit; the builder must not recurse once per stub.
TEST_F(ShaderBuilderFixture, BuildsAVeryLongChain) {
    const char* const link = ":name \"link\"\n:returns float\n:param float x\n";
    const int length = 100000;
    auto first = MakeStub(link);
    // The first stub counts towards the length, so the loop starts at 1 and adds 99999 more, each
    // fed by the one before.
    auto last = first;
    for (int i = 1; i < length; ++i) {
        auto next = MakeStub(link);
        ASSERT_TRUE(ConnectParam(*next, "x", last));
        last = next;
    }
    auto source = Build(MakeStub(":name \"v\"\n"), last);
    ASSERT_TRUE(source);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
    EXPECT_EQ(CountOf(source->fragmentText, "#define SHADER float"), static_cast<size_t>(length));
    // Numbering starts at 2, so the 100000 stubs take 2 to 100001. The last call is therefore
    // _func_100001, and its input is the result of the stub before it, _var_100000.
    EXPECT_NE(source->fragmentText.find("_func_100001(_var_100000);\n}\n"), std::string::npos);
}

TEST(ShaderBuilder, TypeStrings) {
    LogCapture capture;
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Float, false, false), "float");
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Vec2, false, false), "vec2");
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Vec3, false, false), "vec3");
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Vec4, false, false), "vec4");
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Uint, false, false), "uint");
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Matrix, false, false), "mat4");
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Texture, false, false), "sampler2D");
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::None, false, false), "void");
    // With both flags set, multisample wins over shadow; the shadow sampler type is chosen only
    // when multisample is false.
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Texture, true, true), "sampler2DMS");
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::Texture, false, true), "sampler2DShadow");
    // Known types must log nothing. This check has to stay ahead of the unhandled types below,
    // which each add an error.
    EXPECT_EQ(capture.Lines().size(), 0u);
    EXPECT_EQ(ShaderBuilder::GetTypeString(ValueType::String, false, false), "UNKNOWN_TYPE");
    EXPECT_EQ(ShaderBuilder::GetTypeString(static_cast<ValueType>(99), false, false),
              "UNKNOWN_TYPE");
    // The message prints the enum's numeric value, here 6 for ValueType::String, so reordering
    // ValueType can break this line.
    EXPECT_EQ(capture.CountContaining(LogLevel::Error,
                                      "[ShaderBuilder::GetTypeString():449]: Unhandled type: 6"),
              1u);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Unhandled type: 99"), 1u);
}

}  // namespace
