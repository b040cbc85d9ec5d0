#include "shaders/Pass.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "GLTestContext.h"
#include "StubGraphs.h"
#include "document/JSONDeserializer.h"
#include "gl/GpuMesh.h"
#include "gl/ProgramCache.h"
#include "gl/TextureResource.h"
#include "graph/Evaluate.h"
#include "graph/MessageQueue.h"
#include "graph/NodeRegistry.h"
#include "math/Matrix.h"
#include "render/CubeMeshNode.h"

namespace {

constexpr int kSize = 16;

const char* const kUber = ":name \"uber\"\nSHADER {\n}\n";
const char* const kPipeline = "[Pass::BuildShaderSource():106]: Building render pipeline...";
const char* const kProgram = "[Pass::Operate():54]: Building shader program...";
const char* const kNoResult = "[Pass::Operate():58]: Missing shader compilation result.";
const char* const kNoUber = "The stub library holds no \"uber\" stub; this pass builds no shader.";

// Passes its corner straight through: with the triangle below it covers the whole target.
const char* const kScreenVertex = R"(:name "screen-vertex"
:input vec2 aPosition
SHADER {
  gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// Red from a node value, green from another, blue from a global.
const char* const kValuesFragment = R"(:name "values-fragment"
:output vec4 GBufferTargetA
:param float amount
:param vec4 tint
:global vec4 gDiffuseColor
:global mat4 gView
:global float gTime
SHADER {
  GBufferTargetA = vec4(amount, tint.g, gDiffuseColor.b, 1.0) + 0.0 * gView[0] * gTime;
}
)";

const char* const kGreenFragment = R"(:name "green-fragment"
:output vec4 GBufferTargetA
:param float amount
SHADER {
  GBufferTargetA = vec4(0.0, 1.0, 0.0, amount);
}
)";

using Pixel = std::vector<uint8_t>;

template <ValueType N>
ValueSlot<N>* ValueSlotOf(Node& node, const char* name) {
    return dynamic_cast<ValueSlot<N>*>(node.FindSlot(name));
}

// A library with a small "uber", a 16 x 16 target with depth, and one triangle that covers it.
class PassTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        library = std::make_unique<StubLibrary>();
        library->AddStub("uber", kUber);

        target = std::make_unique<TestTarget>(gl(), kSize, kSize);

        const float corners[] = {-1, -1, 3, -1, -1, 3};
        vertices = gl().CreateVertexBuffer(sizeof(corners));
        void* mapped = gl().MapVertexBuffer(vertices);
        ASSERT_NE(mapped, nullptr);
        std::memcpy(mapped, corners, sizeof(corners));
        gl().UnmapVertexBuffer();
    }

    void TearDown() override {
        target.reset();
        gl().DeleteBuffer(vertices);
        library.reset();
    }

    // A pass made as a document makes it: by class name, then connected.
    std::shared_ptr<Pass> MakePass(const NodePtr& vertex, const NodePtr& fragment) {
        auto pass = std::dynamic_pointer_cast<Pass>(GetRegistry().FindByName("Pass")->Create());
        if (pass && vertex) {
            pass->GetVertexShaderSlot().Connect(vertex);
        }
        if (pass && fragment) {
            pass->GetFragmentShaderSlot().Connect(fragment);
        }
        return pass;
    }

    // No culling and no blending, so the pixel is the fragment's colour.
    static void DrawPlainly(Pass& pass) {
        pass.GetFaceModeSlot().GetDefault()->SetValue(0.5f);
        pass.GetBlendingSlot().GetDefault()->SetValue(1.0f);
    }

    // Apply, then the triangle with the pass's position input; the pixel at the centre.
    Pixel Draw(Pass& pass, const GlobalValues& values) {
        target->Clear(0x000000);
        pass.Apply(values);
        if (!pass.HasProgram()) {
            ADD_FAILURE() << "no program";
            return {};
        }
        gl().BindVertexBuffer(vertices);
        for (const VertexAttribute& attribute : pass.GetAttributes()) {
            if (attribute.semantic == VertexSemantic::Position) {
                gl().EnableVertexAttribute(attribute.location, ValueType::Vec2, 0,
                                           2 * sizeof(float));
            }
        }
        gl().Draw(0, 3, PrimitiveType::Triangles, 1);
        return target->At(kSize / 2, kSize / 2);
    }

    std::unique_ptr<StubLibrary> library;
    std::unique_ptr<TestTarget> target;
    GLuint vertices = 0;
};

// The name the builder gave the node's uniform or sampler.
template <class Binding>
std::string BoundName(const std::vector<Binding>& bindings, const NodePtr& node) {
    for (const Binding& binding : bindings) {
        if (binding.node == node) {
            return binding.name;
        }
    }
    return "";
}

GLint GetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Byte offsets as the current program reports them, independently of the pass.
GLint OffsetOf(const std::string& name) {
    const GLuint program = static_cast<GLuint>(GetInteger(GL_CURRENT_PROGRAM));
    const char* names[] = {name.c_str()};
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(program, 1, names, &index);
    GLint offset = -1;
    if (index != GL_INVALID_INDEX) {
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
    }
    return offset;
}

// What the uniform buffer at binding point 0 holds now.
std::vector<uint8_t> UniformBufferContents() {
    GLint buffer = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(buffer));
    GLint size = 0;
    glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, size, bytes.data());
    return bytes;
}

size_t BytesOf(ValueType type) {
    return static_cast<size_t>(GetFloatLayout(type).bytes);
}

bool HoldsAt(const std::vector<uint8_t>& block, GLint offset, const void* value, size_t bytes) {
    return offset >= 0 && static_cast<size_t>(offset) + bytes <= block.size() &&
           std::memcmp(block.data() + offset, value, bytes) == 0;
}

// The texture bound to GL_TEXTURE_2D on `unit`, read without disturbing the active unit.
GLint TextureOnUnit(GLint unit) {
    const GLint active = GetInteger(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const GLint name = GetInteger(GL_TEXTURE_BINDING_2D);
    glActiveTexture(static_cast<GLenum>(active));
    return name;
}

// The texture unit the current program's sampler uniform points at.
GLint UnitOfSampler(const std::string& name) {
    const GLuint program = static_cast<GLuint>(GetInteger(GL_CURRENT_PROGRAM));
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name.c_str()), &unit);
    return unit;
}

TEST_F(PassTest, HasItsSlotsInOrderAndHoldsTheLibraryUber) {
    LogCapture log;
    auto pass = MakePass(nullptr, nullptr);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(log.Lines().size(), 0u) << log.Dump();

    std::vector<std::string> listed;
    for (const Slot* slot : pass->GetListedSlots()) {
        listed.push_back(slot->GetName());
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Vertex shader", "Fragment shader", "Uber Shader",
                                                "Face mode", "Blending"}));
    std::vector<std::string> dependencies;
    for (const Slot* slot : pass->GetDependencySlots()) {
        dependencies.push_back(slot->GetName());
    }
    EXPECT_EQ(dependencies, (std::vector<std::string>{"Vertex shader", "Fragment shader",
                                                      "Face mode", "Blending"}));
    EXPECT_EQ(pass->FindSlot("Vertex shader"), &pass->GetVertexShaderSlot());
    EXPECT_EQ(pass->FindSlot("Blending"), &pass->GetBlendingSlot());
    EXPECT_EQ(pass->FindSlot("Uber Shader"), nullptr);  // documents cannot re-bind it
    EXPECT_EQ(pass->GetUberShaderSlot().GetNode(), library->FindStub("uber"));

    EXPECT_TRUE(pass->GetFaceModeSlot().IsDefault() && pass->GetBlendingSlot().IsDefault());
    EXPECT_EQ(*pass->GetFaceModeSlot().Get(), 0.0f);
    EXPECT_EQ(pass->GetFaceModeSlot().GetMaximum(), 1.0f);
    const RenderState& state = pass->GetRenderState();
    EXPECT_TRUE(state.depthTest);
    EXPECT_EQ(state.cullMode, CullMode::Front);
    EXPECT_EQ(state.blendMode, BlendMode::Alpha);

    // The slots accept stubs only, ghosts of stubs included.
    EXPECT_FALSE(pass->GetVertexShaderSlot().Accepts(std::make_shared<Pass>()));
    EXPECT_FALSE(pass->GetVertexShaderSlot().Accepts(MakeValueNode<ValueType::Float>(1.0f)));
    EXPECT_TRUE(pass->GetVertexShaderSlot().Accepts(MakeStub(kScreenVertex)));
    EXPECT_FALSE(pass->HasProgram());
    EXPECT_TRUE(pass->GetAttributes().empty());
}

// After a build the pass lists its four slots and one hidden slot per value node its program
// reads; "Uber Shader" is no longer listed but still holds the stub, so an edit of "uber"
// rebuilds the pass.
TEST_F(PassTest, ABuildListsHiddenSlotsForTheValueNodesRead) {
    auto amount = MakeValueNode<ValueType::Float>(0.25f);
    auto tint = MakeValueNode<ValueType::Vec4>(Vec4{0, 0.5f, 0, 1});
    auto fragment = MakeStub(kValuesFragment);
    ASSERT_TRUE(ConnectParam(*fragment, "amount", amount));
    ASSERT_TRUE(ConnectParam(*fragment, "tint", tint));
    LogCapture log;
    auto pass = MakePass(MakeStub(kScreenVertex), fragment);
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kPipeline), 1u) << log.Dump();
    ASSERT_NE(pass->GetShaderSource(), nullptr);

    const std::vector<Slot*> listed = pass->GetListedSlots().ToVector();
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed[0], &pass->GetVertexShaderSlot());
    EXPECT_EQ(listed[1], &pass->GetFragmentShaderSlot());
    EXPECT_EQ(listed[2], &pass->GetFaceModeSlot());
    EXPECT_EQ(listed[3], &pass->GetBlendingSlot());
    EXPECT_EQ(listed[4]->GetDirectNode(), amount);
    EXPECT_EQ(listed[5]->GetDirectNode(), tint);
    EXPECT_EQ(listed[4]->GetName(), "");
    EXPECT_EQ(pass->GetDependencySlots().size(), 4u);
    EXPECT_EQ(pass->FindSlot(""), nullptr);
    EXPECT_EQ(pass->GetUberShaderSlot().GetNode(), library->FindStub("uber"));

    log.Clear();
    library->AddStub("uber", ":name \"uber\"\nconst float UBER = 1.0;\nSHADER {\n}\n");
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kPipeline), 1u) << log.Dump();
    EXPECT_EQ(pass->GetListedSlots().size(), 6u);
}

// Face mode and blending travel as floats; the thresholds are 0.666 and 0.333, strictly.
TEST_F(PassTest, FaceModeAndBlendingThresholdsReachTheDriver) {
    auto pass = MakePass(MakeStub(kScreenVertex), MakeStub(kGreenFragment));
    struct Case {
        float setting;
        CullMode cull;
        BlendMode blend;
    };
    const Case cases[] = {
        {0.0f, CullMode::Front, BlendMode::Alpha},     {0.333f, CullMode::Front, BlendMode::Alpha},
        {0.334f, CullMode::None, BlendMode::Additive}, {0.5f, CullMode::None, BlendMode::Additive},
        {0.666f, CullMode::None, BlendMode::Additive}, {0.667f, CullMode::Back, BlendMode::None},
        {0.7f, CullMode::Back, BlendMode::None},       {1.0f, CullMode::Back, BlendMode::None},
    };
    const GlobalValues values;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Start from the opposite state, so that the pass must change it.
        gl().SetDepthTest(false);
        gl().SetCullMode(c.cull == CullMode::Back ? CullMode::Front : CullMode::Back);
        gl().SetBlendMode(c.blend == BlendMode::Alpha ? BlendMode::Additive : BlendMode::Alpha);

        pass->GetFaceModeSlot().GetDefault()->SetValue(c.setting);
        pass->GetBlendingSlot().GetDefault()->SetValue(c.setting);
        pass->Apply(values);
        ASSERT_TRUE(pass->HasProgram());
        EXPECT_EQ(pass->GetRenderState().cullMode, c.cull);
        EXPECT_EQ(pass->GetRenderState().blendMode, c.blend);

        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.cull != CullMode::None);
        if (c.cull != CullMode::None) {
            EXPECT_EQ(GetInteger(GL_CULL_FACE_MODE), c.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blend != BlendMode::None);
        if (c.blend != BlendMode::None) {
            const bool additive = c.blend == BlendMode::Additive;
            EXPECT_EQ(GetInteger(GL_BLEND_SRC_RGB), additive ? GL_ONE : GL_SRC_ALPHA);
            EXPECT_EQ(GetInteger(GL_BLEND_DST_RGB), additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
    }
}

// The uploaded block holds the node values and the globals at the offsets the driver reports;
// a matrix is its 64 bytes unchanged.
TEST_F(PassTest, TheUniformBlockCarriesNodeValuesAndGlobals) {
    auto amount = MakeValueNode<ValueType::Float>(0.25f);
    auto tint = MakeValueNode<ValueType::Vec4>(Vec4{0.1f, 0.5f, 0.9f, 1});
    auto fragment = MakeStub(kValuesFragment);
    ASSERT_TRUE(ConnectParam(*fragment, "amount", amount));
    ASSERT_TRUE(ConnectParam(*fragment, "tint", tint));
    auto pass = MakePass(MakeStub(kScreenVertex), fragment);

    GlobalValues values;
    for (int i = 0; i < 16; ++i) {
        values.gView.m[i] = static_cast<float>(i) + 0.5f;
    }
    values.gDiffuseColor = Vec4{0.1f, 0.2f, 0.75f, 0.4f};
    values.gTime = 7.25f;
    values.gWorld.m[3] = 99.0f;  // not read by the program
    pass->Apply(values);
    ASSERT_TRUE(pass->HasProgram());

    const std::vector<uint8_t> block = UniformBufferContents();
    const auto& bindings = pass->GetShaderSource()->uniformBindings;
    EXPECT_TRUE(HoldsAt(block, OffsetOf("gView"), values.gView.m, BytesOf(ValueType::Matrix)));
    EXPECT_TRUE(
        HoldsAt(block, OffsetOf("gDiffuseColor"), &values.gDiffuseColor, BytesOf(ValueType::Vec4)));
    EXPECT_TRUE(HoldsAt(block, OffsetOf("gTime"), &values.gTime, BytesOf(ValueType::Float)));
    EXPECT_TRUE(HoldsAt(block, OffsetOf(BoundName(bindings, amount)), amount->GetValue(),
                        BytesOf(ValueType::Float)));
    EXPECT_TRUE(HoldsAt(block, OffsetOf(BoundName(bindings, tint)), tint->GetValue(),
                        BytesOf(ValueType::Vec4)));
    EXPECT_EQ(OffsetOf("gWorld"), -1);
}

// A new float value is read at the next Apply: the picture changes, the source and program stay.
// Each Apply uploads the block anew.
TEST_F(PassTest, ANewValueChangesTheNextDrawWithoutRebuilding) {
    auto amount = MakeValueNode<ValueType::Float>(0.25f);
    auto tint = MakeValueNode<ValueType::Vec4>(Vec4{0, 0.5f, 0, 1});
    auto fragment = MakeStub(kValuesFragment);
    ASSERT_TRUE(ConnectParam(*fragment, "amount", amount));
    ASSERT_TRUE(ConnectParam(*fragment, "tint", tint));
    auto pass = MakePass(MakeStub(kScreenVertex), fragment);
    DrawPlainly(*pass);
    GlobalValues values;
    values.gDiffuseColor = Vec4{0, 0, 1, 1};

    EXPECT_PRED2(NearPixels, Draw(*pass, values), (Pixel{64, 128, 255, 255}));

    LogCapture log;
    GLCallCounter<__glewCreateProgram> programs;
    GLCallCounter<__glewBufferData> uploads;
    amount->SetValue(0.75f);
    values.gDiffuseColor = Vec4{0, 0, 0.5f, 1};
    EXPECT_PRED2(NearPixels, Draw(*pass, values), (Pixel{191, 128, 128, 255}));
    tint->SetValue(Vec4{0, 1, 0, 1});
    EXPECT_PRED2(NearPixels, Draw(*pass, values), (Pixel{191, 255, 128, 255}));
    EXPECT_EQ(programs.Count(), 0);
    EXPECT_EQ(uploads.Count(), 2);
    EXPECT_EQ(log.CountContaining(kPipeline) + log.CountContaining(kProgram), 0u) << log.Dump();
}

// Editing a stub's text, or connecting a stub to a parameter, rebuilds at once (the old program
// goes) and compiles at the next Apply.
TEST_F(PassTest, AStubEditRebuildsAndRecompiles) {
    auto amount = MakeValueNode<ValueType::Float>(0.25f);
    auto fragment = MakeStub(kValuesFragment);
    ASSERT_TRUE(ConnectParam(*fragment, "amount", amount));
    auto pass = MakePass(MakeStub(kScreenVertex), fragment);
    DrawPlainly(*pass);
    const GlobalValues values;
    EXPECT_PRED2(NearPixels, Draw(*pass, values), (Pixel{64, 0, 0, 255}));

    LogCapture log;
    fragment->GetSourceSlot().GetDefault()->SetValue(kGreenFragment);
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kPipeline), 1u) << log.Dump();
    EXPECT_FALSE(pass->HasProgram());
    EXPECT_EQ(log.CountContaining(kProgram), 0u);
    EXPECT_EQ(fragment->FindSlot("amount")->GetNode(), amount);  // kept its connection
    EXPECT_PRED2(NearPixels, Draw(*pass, values), (Pixel{0, 255, 0, 64}));
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kProgram), 1u) << log.Dump();

    log.Clear();
    ASSERT_TRUE(
        ConnectParam(*fragment, "amount",
                     MakeStub(":name \"one\"\n:returns float\nSHADER {\n  return 1.0;\n}\n")));
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kPipeline), 1u) << log.Dump();
    EXPECT_FALSE(pass->HasProgram());
    EXPECT_PRED2(NearPixels, Draw(*pass, values), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kProgram), 1u) << log.Dump();
    // The float node no longer feeds the program: no hidden slot holds it.
    EXPECT_EQ(pass->GetListedSlots().size(), 4u);
}

// A compile error leaves the pass without a program until the next rebuild.
TEST_F(PassTest, AFailedCompilationLeavesNoProgramUntilTheNextRebuild) {
    auto fragment = MakeStub(
        ":name \"broken\"\n:output vec4 GBufferTargetA\n"
        "SHADER {\n  GBufferTargetA = undeclared;\n}\n");
    auto pass = MakePass(MakeStub(kScreenVertex), fragment);
    DrawPlainly(*pass);
    LogCapture log;
    GLCallCounter<__glewUseProgram> uses;
    pass->Apply(GlobalValues());
    EXPECT_FALSE(pass->HasProgram());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, kNoResult), 1u) << log.Dump();
    pass->Apply(GlobalValues());
    EXPECT_EQ(log.CountContaining(kProgram), 1u);  // not tried again
    EXPECT_EQ(uses.Count(), 0);

    fragment->GetSourceSlot().GetDefault()->SetValue(kGreenFragment);
    EXPECT_PRED2(NearPixels, Draw(*pass, GlobalValues()), (Pixel{0, 255, 0, 0}));
}

// Only a vertex stub: nothing is built and Apply binds nothing. While the pass is wired that is
// no fault and nothing is said; when it is evaluated or applied still without its fragment
// stub, the builder says so once, until the stub slots change. Taking the fragment stub away
// from a working pass does the same.
TEST_F(PassTest, WithoutAFragmentStubNothingIsBuiltOrBound) {
    const std::string missing = "[ShaderBuilder::FromStubs():13]: fragment stub is nullptr";
    LogCapture log;
    auto pass = MakePass(MakeStub(kScreenVertex), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
    EXPECT_EQ(log.CountContaining(kPipeline), 0u);
    EXPECT_EQ(pass->GetShaderSource(), nullptr);

    GLCallCounter<__glewUseProgram> uses;
    GLCallCounter<__glewUniform1i> samplers;
    GLCallCounter<__glewBufferData> uploads;
    pass->Apply(GlobalValues());
    EXPECT_FALSE(pass->HasProgram());
    EXPECT_EQ(uses.Count() + samplers.Count() + uploads.Count(), 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, missing), 1u) << log.Dump();
    Evaluate(pass);
    pass->Apply(GlobalValues());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, missing), 1u) << log.Dump();

    pass->GetFragmentShaderSlot().Connect(MakeStub(kGreenFragment));
    pass->Apply(GlobalValues());
    EXPECT_TRUE(pass->HasProgram());
    uses.Reset();
    pass->GetFragmentShaderSlot().Connect(nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, missing), 1u) << log.Dump();
    pass->Apply(GlobalValues());
    EXPECT_FALSE(pass->HasProgram());
    EXPECT_EQ(uses.Count(), 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, missing), 2u) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 2u) << log.Dump();
}

// A pass is wired one slot at a time, in either order, and a stub may be swapped for another:
// none of this is a fault. Evaluating the finished pass builds it without a word at Warning or
// Error; evaluating a pass that lacks a stub names the missing one, at its evaluation.
TEST_F(PassTest, WiringAPassInAnyOrderIsSilentAndOnlyAMissingStubIsReported) {
    struct Case {
        const char* name;
        bool vertexFirst;
        bool connectVertex;
        bool connectFragment;
        const char* reported;  // null: nothing at Warning or Error, and a program
    };
    const Case cases[] = {
        {"vertex, then fragment", true, true, true, nullptr},
        {"fragment, then vertex", false, true, true, nullptr},
        {"vertex only", true, true, false,
         "[ShaderBuilder::FromStubs():13]: fragment stub is nullptr"},
        {"fragment only", false, false, true,
         "[ShaderBuilder::FromStubs():9]: vertex stub is nullptr"},
        {"neither", true, false, false, "[ShaderBuilder::FromStubs():9]: vertex stub is nullptr"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LogCapture log;
        auto pass = std::dynamic_pointer_cast<Pass>(GetRegistry().FindByName("Pass")->Create());
        const auto wire = [&](bool vertex) {
            if (vertex && test.connectVertex) {
                pass->GetVertexShaderSlot().Connect(MakeStub(kScreenVertex));
                pass->GetVertexShaderSlot().Connect(MakeStub(kScreenVertex));  // a swap
            }
            if (!vertex && test.connectFragment) {
                pass->GetFragmentShaderSlot().Connect(MakeStub(kGreenFragment));
            }
        };
        wire(test.vertexFirst);
        wire(!test.vertexFirst);
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();

        Evaluate(pass);
        Evaluate(pass);
        if (test.reported == nullptr) {
            EXPECT_TRUE(pass->HasProgram());
            EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
        } else {
            EXPECT_FALSE(pass->HasProgram());
            EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 1u) << log.Dump();
            EXPECT_EQ(log.CountContaining(LogLevel::Error, test.reported), 1u) << log.Dump();
        }
    }
}

// Samplers take units from 0 in order: a texture node's texture, name 0 for a texture node
// without one and for an empty global, the texture of a global when it has one.
TEST_F(PassTest, SamplersBindTheirTexturesOrNameZero) {
    TextureResource texture;
    texture.width = texture.height = 1;
    texture.name = gl().CreateTexture(1, 1, TextureFormat::RGBA8, false, false, false);
    const uint8_t blueFirst[] = {0x20, 0x40, 0x80, 0xFF};
    gl().UploadTexture(texture.name, 1, 1, TextureFormat::RGBA8, blueFirst);

    auto loaded = MakeValueNode<ValueType::Texture>(&texture);
    auto empty = MakeValueNode<ValueType::Texture>(nullptr);
    auto fragment = MakeStub(R"(:name "sampling-fragment"
:output vec4 GBufferTargetA
:param sampler2D albedo
:param sampler2D detail
:global sampler2D gSecondaryTexture
SHADER {
  vec2 at = vec2(0.5);
  GBufferTargetA = texture(albedo, at) + texture(detail, at) + texture(gSecondaryTexture, at);
}
)");
    ASSERT_TRUE(ConnectParam(*fragment, "albedo", loaded));
    ASSERT_TRUE(ConnectParam(*fragment, "detail", empty));
    auto pass = MakePass(MakeStub(kScreenVertex), fragment);
    DrawPlainly(*pass);

    GlobalValues values;
    EXPECT_PRED2(NearPixels, Draw(*pass, values), (Pixel{0x80, 0x40, 0x20, 0xFF}));

    // Something else on the three units, so that binding name 0 must be done.
    const GLuint other = gl().CreateTexture(1, 1, TextureFormat::RGBA8, false, false, false);
    for (uint32_t unit = 0; unit < 3; ++unit) {
        gl().BindSampler(SamplerUniform{"none", -1}, other, unit, false);
    }
    pass->Apply(values);
    const auto& bindings = pass->GetShaderSource()->samplerBindings;
    const GLint albedoUnit = UnitOfSampler(BoundName(bindings, loaded));
    const GLint detailUnit = UnitOfSampler(BoundName(bindings, empty));
    const GLint globalUnit = UnitOfSampler("gSecondaryTexture");
    std::vector<GLint> units{albedoUnit, detailUnit, globalUnit};
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<GLint>{0, 1, 2}));
    EXPECT_EQ(TextureOnUnit(albedoUnit), static_cast<GLint>(texture.name));
    EXPECT_EQ(TextureOnUnit(detailUnit), 0);
    EXPECT_EQ(TextureOnUnit(globalUnit), 0);

    values.gSecondaryTexture = &texture;
    pass->Apply(values);
    EXPECT_EQ(TextureOnUnit(globalUnit), static_cast<GLint>(texture.name));
    gl().DeleteTexture(other);
}

// Without an "uber" stub no shader can be built: one Error line when the pass is made, and
// nothing built, logged or bound afterwards.
TEST_F(PassTest, WithoutUberThePassBuildsNothing) {
    for (const bool withLibrary : {true, false}) {
        SCOPED_TRACE(withLibrary ? "library without uber" : "no library");
        library.reset();
        std::unique_ptr<StubLibrary> other;
        if (withLibrary) {
            other = std::make_unique<StubLibrary>();
            other->AddStub("not-uber", kUber);
        }
        ASSERT_EQ(StubLibrary::TryGet(), other.get());
        LogCapture log;
        auto pass = MakePass(MakeStub(kScreenVertex), MakeStub(kGreenFragment));
        ASSERT_NE(pass, nullptr);
        ASSERT_EQ(log.Count(LogLevel::Error), 1u) << log.Dump();
        EXPECT_EQ(log.CountContaining(LogLevel::Error, kNoUber), 1u) << log.Dump();
        EXPECT_EQ(pass->GetUberShaderSlot().GetNode(), nullptr);

        GLCallCounter<__glewUseProgram> uses;
        pass->Apply(GlobalValues());
        EXPECT_FALSE(pass->HasProgram());
        EXPECT_EQ(pass->GetShaderSource(), nullptr);
        EXPECT_EQ(uses.Count(), 0);
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 1u) << log.Dump();
        EXPECT_EQ(log.CountContaining(kPipeline) + log.CountContaining(kProgram), 0u);
    }
}

// When the library goes, the passes let go of its "uber" and of their programs.
TEST_F(PassTest, ALibraryThatGoesTakesTheProgramsWithIt) {
    auto pass = MakePass(MakeStub(kScreenVertex), MakeStub(kGreenFragment));
    pass->Apply(GlobalValues());
    ASSERT_TRUE(pass->HasProgram());
    LogCapture log;
    library.reset();
    EXPECT_EQ(pass->GetUberShaderSlot().GetNode(), nullptr);
    pass->Apply(GlobalValues());
    EXPECT_FALSE(pass->HasProgram());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// A document connects a pass by slot name and sets its settings; the pass compiles when applied.
TEST_F(PassTest, ADocumentPassCompilesWithItsSettings) {
    const std::string text = R"({"nodes": [
        {"node": "Float", "id": 1, "value": 0.5},
        {"node": "Stub", "id": 2, "source": ":name \"v\"\n:input vec2 aPosition\nSHADER {\n  gl_Position = vec4(aPosition, 0.0, 1.0);\n}\n"},
        {"node": "Stub", "id": 3,
         "source": ":name \"f\"\n:output vec4 GBufferTargetA\n:param float red\nSHADER {\n  GBufferTargetA = vec4(red, 0.0, 0.0, 1.0);\n}\n",
         "slots": {"red": {"connect": 1, "default": 0}}},
        {"node": "Pass", "id": 4, "slots": {"Vertex shader": {"connect": 2},
         "Fragment shader": {"connect": 3}, "Face mode": {"default": 0.5},
         "Blending": {"default": 1}}}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto pass = std::dynamic_pointer_cast<Pass>(loader.FindNode(4));
    ASSERT_NE(pass, nullptr);
    // The vertex shader is connected first; the half-wired pass in between is no fault.
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kPipeline), 1u);
    EXPECT_PRED2(NearPixels, Draw(*pass, GlobalValues()), (Pixel{128, 0, 0, 255}));
    EXPECT_EQ(pass->GetRenderState().cullMode, CullMode::None);
    EXPECT_EQ(pass->GetRenderState().blendMode, BlendMode::None);
}

// Matrices arrive untransposed, so GLSL reads their rows as columns: the position multiplies the
// world matrix from the left.
const char* const kCubeVertex = R"(:name "cube-vertex"
:input vec3 aPosition
:input vec2 aTexCoord
:output vec2 vTexCoord
:global mat4 gWorld
SHADER {
  vTexCoord = aTexCoord;
  gl_Position = vec4(aPosition, 1.0) * gWorld;
}
)";

const char* const kCubeFragment = R"(:name "cube-fragment"
:input vec2 vTexCoord
:output vec4 GBufferTargetA
:param sampler2D albedo
:param float brightness
SHADER {
  GBufferTargetA = texture(albedo, vTexCoord) * vec4(vec3(brightness), 1.0);
}
)";

// The same parameters, with red and blue swapped.
const char* const kCubeFragmentSwapped = R"(:name "cube-fragment"
:input vec2 vTexCoord
:output vec4 GBufferTargetA
:param sampler2D albedo
:param float brightness
SHADER {
  vec4 texel = texture(albedo, vTexCoord);
  GBufferTargetA = vec4(texel.bgr * brightness, texel.a);
}
)";

// The cube path end to end, into the 16 x 16 target:
//
//   [Cube] ............................................ mesh, drawn with the pass's inputs
//   [Texture 2x2] --albedo-----> [cube-fragment] --Fragment shader--> [Pass]
//   [Float] -------brightness--/ [cube-vertex] ----Vertex shader----/   gWorld from the globals
//
// gWorld halves the cube's height and moves it right by 0.5 and down by 0.25, so its front face
// covers exactly columns 8 to 15 and rows 4 to 7; anywhere else means the matrix did not arrive
// as its 64 bytes at the member's offset. On that face the texture coordinates run from right to
// left and from top to bottom, so each quarter shows one texel.
TEST_F(PassTest, ACubeIsDrawnThroughItsStubGraph) {
    // R, G, B, A of the texels by row (row 0 at t = 0) and column.
    const uint8_t texels[2][2][4] = {{{200, 40, 0, 255}, {0, 200, 40, 255}},
                                     {{40, 0, 200, 255}, {200, 200, 100, 255}}};
    auto data = std::make_unique<uint8_t[]>(16);
    for (int i = 0; i < 4; ++i) {
        const uint8_t* texel = texels[i / 2][i % 2];
        const uint8_t blueFirst[] = {texel[2], texel[1], texel[0], texel[3]};
        std::memcpy(data.get() + 4 * i, blueFirst, 4);
    }
    TextureResource* texture =
        cache().CreateTextureFromPixels(2, 2, TextureFormat::RGBA8, std::move(data));
    ASSERT_NE(texture, nullptr);
    // Each texel covers 4 x 2 pixels. Sampled nearest and without anisotropy (with which the
    // driver filters whatever the filter settings say), every pixel is one texel exactly.
    glTextureParameteri(texture->name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTextureParameterf(texture->name, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);

    auto cube = std::make_shared<CubeMeshNode>();
    for (ValueSlot<ValueType::Float>* size : {&cube->SizeX(), &cube->SizeY(), &cube->SizeZ()}) {
        size->GetDefault()->SetValue(0.5f);
    }
    auto brightness = MakeValueNode<ValueType::Float>(1.0f);
    auto albedo = MakeValueNode<ValueType::Texture>(texture);
    auto fragment = MakeStub(kCubeFragment);
    ASSERT_TRUE(ConnectParam(*fragment, "albedo", albedo));
    ASSERT_TRUE(ConnectParam(*fragment, "brightness", brightness));
    auto pass = MakePass(MakeStub(kCubeVertex), fragment);
    DrawPlainly(*pass);
    GlobalValues values;
    values.gWorld = Multiply(Translation(Vec3{0.5f, -0.25f, 0}), Scaling(Vec3{1, 0.5f, 1}));

    const auto draw = [&] {
        Evaluate(cube);
        target->Clear(0x102030);
        pass->Apply(values);
        if (!pass->HasProgram() || cube->GetMesh() == nullptr) {
            return false;
        }
        cube->GetMesh()->Draw(pass->GetAttributes(), 1, PrimitiveType::Triangles);
        return true;
    };
    const auto picture = [&](float scale, bool swapped) {
        return [&texels, scale, swapped](int x, int y) -> Pixel {
            if (x < 8 || y < 4 || y > 7) {
                return {0x10, 0x20, 0x30, 255};
            }
            const uint8_t* texel = texels[y < 6 ? 1 : 0][x < 12 ? 1 : 0];
            const auto channel = [&](int i) { return static_cast<uint8_t>(texel[i] * scale); };
            return swapped ? Pixel{channel(2), channel(1), channel(0), texel[3]}
                           : Pixel{channel(0), channel(1), channel(2), texel[3]};
        };
    };

    ASSERT_TRUE(draw());
    EXPECT_EQ(target->Compare(picture(1.0f, false)), "");
    EXPECT_TRUE(HoldsAt(UniformBufferContents(), OffsetOf("gWorld"), values.gWorld.m,
                        BytesOf(ValueType::Matrix)));

    LogCapture log;
    GLCallCounter<__glewCreateProgram> programs;
    brightness->SetValue(0.5f);
    ASSERT_TRUE(draw());
    EXPECT_EQ(target->Compare(picture(0.5f, false)), "");
    EXPECT_EQ(programs.Count(), 0);
    EXPECT_EQ(log.CountContaining(kPipeline) + log.CountContaining(kProgram), 0u) << log.Dump();

    fragment->GetSourceSlot().GetDefault()->SetValue(kCubeFragmentSwapped);
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kPipeline), 1u) << log.Dump();
    EXPECT_FALSE(pass->HasProgram());
    ASSERT_TRUE(draw());
    EXPECT_EQ(target->Compare(picture(0.5f, true)), "");
    EXPECT_EQ(programs.Count(), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kProgram), 1u) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();

    pass.reset();
    albedo.reset();
    cache().DestroyTexture(texture);
}

// A document the loader's fuzzer wrote: the fragment stub reads a stub that reads it back. Each
// rebuild of the pass used to reconnect the value nodes it reads, which opened a new round of
// news, so the ring's news came back and rebuilt the pass again, for ever:
//
//   vertex ─► pass ◄─ fragment "output" ◄─┐ "x"
//                          │              │
//                          └─► "cycle" ───┘ "amount"
TEST_F(PassTest, ARingOfStubsBuildsThePassAndTheLoadEnds) {
    const std::string text =
        ReadTextFile(std::string(LUMO_TEST_DATA) + "/shaders/fixtures/stub-ring.lumo");
    ASSERT_FALSE(text.empty());
    LogCapture log;
    const uint64_t before = MessageQueue::Get().HandledCount();
    JSONDeserializer loader(text);
    EXPECT_LT(MessageQueue::Get().HandledCount() - before, 1000u);
    EXPECT_GE(log.CountContaining(LogLevel::Info, kPipeline), 1u) << log.Dump();
}

// A pass with the values fragment, fed by nodes of its own.
struct ValuesPass {
    std::shared_ptr<Pass> pass;
    std::shared_ptr<StubNode> fragment;
};

// Passes whose texts are equal share one program and still draw with their own values, in any
// order. A pass whose stub changes gets a program of its own while the other keeps the shared one;
// the last pass to let go of a program takes its GL objects with it.
TEST_F(PassTest, PassesWithEqualTextsShareOneProgram) {
    const auto makeValuesPass = [this](float amount, float green) {
        ValuesPass made{nullptr, MakeStub(kValuesFragment)};
        EXPECT_TRUE(
            ConnectParam(*made.fragment, "amount", MakeValueNode<ValueType::Float>(amount)));
        EXPECT_TRUE(ConnectParam(*made.fragment, "tint",
                                 MakeValueNode<ValueType::Vec4>(Vec4{0, green, 0, 1})));
        made.pass = MakePass(MakeStub(kScreenVertex), made.fragment);
        DrawPlainly(*made.pass);
        return made;
    };
    ValuesPass first = makeValuesPass(0.25f, 0.5f);
    ValuesPass second = makeValuesPass(0.75f, 1.0f);
    ASSERT_EQ(first.pass->GetShaderSource()->fragmentText,
              second.pass->GetShaderSource()->fragmentText);
    GlobalValues values;
    values.gDiffuseColor = Vec4{0, 0, 1, 1};
    const Pixel firstColour{64, 128, 255, 255};
    const Pixel secondColour{191, 255, 255, 255};

    const ProgramCounts before = cache().GetPrograms().GetCounts();
    LogCapture log;
    EXPECT_PRED2(NearPixels, Draw(*first.pass, values), firstColour);
    const GLint shared = GetInteger(GL_CURRENT_PROGRAM);
    const GLint sharedBuffer = GetInteger(GL_UNIFORM_BUFFER_BINDING);
    EXPECT_PRED2(NearPixels, Draw(*second.pass, values), secondColour);
    EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), shared);
    EXPECT_PRED2(NearPixels, Draw(*first.pass, values), firstColour);
    const ProgramCounts after = cache().GetPrograms().GetCounts();
    EXPECT_EQ(after.linked - before.linked, 1u);
    EXPECT_EQ(after.shared - before.shared, 1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Info, kProgram), 2u) << log.Dump();

    second.fragment->GetSourceSlot().GetDefault()->SetValue(kGreenFragment);
    EXPECT_PRED2(NearPixels, Draw(*second.pass, values), (Pixel{0, 255, 0, 191}));
    const GLint changed = GetInteger(GL_CURRENT_PROGRAM);
    EXPECT_NE(changed, shared);
    EXPECT_PRED2(NearPixels, Draw(*first.pass, values), firstColour);
    EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), shared);

    // The second pass's program is the current one, so the first goes at once.
    EXPECT_PRED2(NearPixels, Draw(*second.pass, values), (Pixel{0, 255, 0, 191}));
    first = ValuesPass{};
    EXPECT_FALSE(glIsProgram(static_cast<GLuint>(shared)));
    EXPECT_FALSE(glIsBuffer(static_cast<GLuint>(sharedBuffer)));
    EXPECT_TRUE(glIsProgram(static_cast<GLuint>(changed)));
}

}  // namespace
