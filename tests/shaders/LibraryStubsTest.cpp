#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "LibraryRenderer.h"
#include "StubGraphs.h"
#include "graph/Evaluate.h"

namespace {

using Names = std::set<std::string>;

// The stub library of the source tree, scanned as the player scans it.
class LibraryStubsTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        LogCapture log;
        library = ScanSourceLibrary();
        ASSERT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
    }

    void TearDown() override { library.reset(); }

    std::unique_ptr<StubLibrary> library;
};

// Each program the renderer forms from library stubs, with the globals it must be given. The
// renderer fills exactly these before it draws with the program.
struct LibraryProgram {
    const char* name;
    const char* vertex;
    const char* fragment;
    Names uniforms;  // globals in the uniform block
    Names samplers;  // globals bound as textures
    Names inputs;    // vertex inputs fed by the mesh
};

void PrintTo(const LibraryProgram& program, std::ostream* out) {
    *out << program.name;
}

const std::vector<LibraryProgram>& LibraryPrograms() {
    using namespace LibraryStub;
    static const std::vector<LibraryProgram> programs = {
        {"solid",
         kSolidVertex,
         kSolidFragment,
         {"gWorld", "gCamera", "gTransformation", "gSkylightTransformation",
          "gSkylightTextureSizeRecip", "gSkylightDirection", "gSkylightColor", "gSkylightAmbient",
          "gSkylightSpread", "gSkylightSampleSpread"},
         {"gSkylightTexture"},
         {"aPosition", "aNormal"}},  // the texture coordinate only with a texture
        {"shadow",
         kShadowVertex,
         kShadowFragment,
         {"gSkylightTransformation", "gSkylightTextureSizeRecip"},
         {},
         {"aPosition"}},
        {"blur_first",
         kFullScreen,
         kBlurFirst,
         {"gPPGaussPixelSize", "gPPGaussRelativeSize"},
         {"gPPGauss"},
         {"aPosition", "aTexCoord"}},
        {"blur_horizontal",
         kFullScreen,
         kBlurHorizontal,
         {"gPPGaussPixelSize", "gPPGaussRelativeSize"},
         {"gPPGauss"},
         {"aPosition", "aTexCoord"}},
        {"blur_vertical",
         kFullScreen,
         kBlurVertical,
         {"gPPGaussPixelSize", "gPPGaussRelativeSize"},
         {"gPPGauss"},
         {"aPosition", "aTexCoord"}},
        {"composite",
         kFullScreen,
         kComposite,
         {"gGBufferSampleCount", "gPPGaussPixelSize", "gPPGaussRelativeSize"},
         {"gGBufferSourceA", "gPPGauss"},
         {"aPosition", "aTexCoord"}},
        {"depth_of_field",
         kFullScreen,
         kDepthOfField,
         {"gGBufferSampleCount", "gProjection", "gPPDofFocusDistance", "gPPDofBlur"},
         {"gGBufferSourceA", "gDepthBufferSource"},
         {"aPosition"}},
    };
    return programs;
}

// Globals declared by the stub's `global` lines, split into block members and samplers.
void AddDeclaredGlobals(const StubNode& stub, Names& uniforms, Names& samplers) {
    for (const StubGlobal& global : stub.GetMetadata()->globals) {
        (global.type == ValueType::Texture ? samplers : uniforms).insert(global.name);
    }
}

bool IsGlobalName(const std::string& name) {
    return name.rfind("g", 0) == 0;
}

class LibraryProgramTest : public LibraryStubsTest,
                           public testing::WithParamInterface<LibraryProgram> {};

// The pass compiles and links on the driver without a word of complaint; the block members and
// samplers the driver reports are the globals the stubs declare (none declared unused) and the
// renderer fills; the vertex inputs are the mesh data it reads.
TEST_P(LibraryProgramTest, CompilesAndReadsTheGlobalsItDeclares) {
    const LibraryProgram& expected = GetParam();
    auto pass = MakeLibraryPass(*library, expected.vertex, expected.fragment, 0.5f, 1.0f);
    // The first of the two connections built without the other stub; build again with both.
    LogCapture log;
    pass->BuildShaderSource();
    Evaluate(pass);
    ASSERT_TRUE(pass->HasProgram()) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();

    Names declaredUniforms, declaredSamplers;
    AddDeclaredGlobals(*library->GetStub(expected.vertex), declaredUniforms, declaredSamplers);
    AddDeclaredGlobals(*library->GetStub(expected.fragment), declaredUniforms, declaredSamplers);
    EXPECT_EQ(declaredUniforms, expected.uniforms);
    EXPECT_EQ(declaredSamplers, expected.samplers);

    const auto& source = *pass->GetShaderSource();
    const auto program =
        gl().CreateShaderFromSource(source.vertexText.c_str(), source.fragmentText.c_str());
    ASSERT_NE(program, nullptr) << log.Dump();
    Names members, samplers, inputs;
    for (const UniformBlockMember& member : program->members) {
        if (IsGlobalName(member.name)) {
            members.insert(member.name);
        }
    }
    for (const SamplerUniform& sampler : program->samplers) {
        samplers.insert(sampler.name);
    }
    for (const VertexAttribute& attribute : pass->GetAttributes()) {
        inputs.insert(attribute.name);
        EXPECT_NE(attribute.semantic, VertexSemantic::Unknown) << attribute.name;
    }
    EXPECT_EQ(members, expected.uniforms);
    EXPECT_EQ(samplers, expected.samplers);
    EXPECT_EQ(inputs, expected.inputs);
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryProgramTest, testing::ValuesIn(LibraryPrograms()),
                         [](const testing::TestParamInfo<LibraryProgram>& info) {
                             return std::string(info.param.name);
                         });

// The program's block members and samplers that are not globals: the values fed from the graph.
void CountNodeValues(const ShaderProgram& program, size_t& uniforms, size_t& samplers) {
    uniforms = 0;
    for (const UniformBlockMember& member : program.members) {
        uniforms += !IsGlobalName(member.name);
    }
    samplers = 0;
    for (const SamplerUniform& sampler : program.samplers) {
        samplers += !IsGlobalName(sampler.name);
    }
}

// The solid fragment stub's parameters become every solid material's slots, in this order and
// under these names; each reads 0 while nothing feeds it, which gives a plain, unlit-glow,
// matte surface of the given colour.
TEST_F(LibraryStubsTest, TheSolidParametersAreTheMaterialSlots) {
    const std::shared_ptr<StubNode>& stub = library->GetStub(LibraryStub::kSolidFragment);
    struct Expected {
        const char* name;
        ValueType type;
    };
    const Expected expected[] = {
        {"Color", ValueType::Vec3},  {"Texture", ValueType::Texture},
        {"Gloss", ValueType::Float}, {"Specular", ValueType::Float},
        {"Rim", ValueType::Float},   {"Glow", ValueType::Float},
    };
    const auto& slots = stub->GetParamSlots();
    ASSERT_EQ(slots.size(), std::size(expected));
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(*slots[i].param->name, expected[i].name);
        EXPECT_EQ(slots[i].param->type, expected[i].type);
        ASSERT_NE(slots[i].slot, nullptr);
        EXPECT_TRUE(slots[i].slot->AcceptsType(expected[i].type));
    }
    const auto* color = dynamic_cast<ValueSlot<ValueType::Vec3>*>(slots[0].slot.get());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(*color->Get(), Vec3{});
    for (size_t i = 2; i < slots.size(); ++i) {
        const auto* value = dynamic_cast<ValueSlot<ValueType::Float>*>(slots[i].slot.get());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value->Get(), 0.0f);
    }
}

// Unfed, the five value parameters are uniforms of the solid program and the texture is not
// read; with a texture connected, the program samples it through the texture coordinate.
TEST_F(LibraryStubsTest, ASolidMaterialReadsItsTextureOnlyWhenOneIsConnected) {
    TextureResource* texture =
        cache().CreateRenderTexture(1, 1, TextureFormat::RGBA8, nullptr, false, true);
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "texture connected" : "no texture");
        SolidMaterialStubs material(*library);
        if (connected) {
            ASSERT_TRUE(material.SetTexture("Texture", texture));
        }
        LogCapture log;
        material.pass->BuildShaderSource();
        Evaluate(material.pass);
        ASSERT_TRUE(material.pass->HasProgram()) << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();

        const auto& source = *material.pass->GetShaderSource();
        const auto program =
            gl().CreateShaderFromSource(source.vertexText.c_str(), source.fragmentText.c_str());
        ASSERT_NE(program, nullptr);
        size_t uniforms = 0, samplers = 0;
        CountNodeValues(*program, uniforms, samplers);
        EXPECT_EQ(uniforms, 5u);
        EXPECT_EQ(samplers, connected ? 1u : 0u);
        Names inputs;
        for (const VertexAttribute& attribute : program->attributes) {
            inputs.insert(attribute.name);
        }
        EXPECT_EQ(inputs.count("aTexCoord"), connected ? 1u : 0u);
    }
    cache().DestroyTexture(texture);
}

}  // namespace
