// Solid materials made as documents make them, with the library's stubs (engine/main/) and the
// post-processor's shared shadow pass, or with small libraries that lack one of them.
#include "render/SolidMaterial.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrawRecorder.h"
#include "GLTestContext.h"
#include "NodeFactory.h"
#include "PlayerRenderTest.h"
#include "StubGraphs.h"
#include "gl/ProgramCache.h"
#include "render/CubeMeshNode.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/PostProcessor.h"
#include "shaders/LibraryStubs.h"
#include "shaders/Pass.h"

namespace {

constexpr int kSize = 16;

using LibraryStub::kSolidFragment;
using LibraryStub::kSolidVertex;
const char* const kUber = ":name \"uber\"\nSHADER {\n}\n";

// The names of the slots `node` lists, in order.
std::vector<std::string> ListedNames(const Node& node) {
    std::vector<std::string> names;
    for (const Slot* slot : node.GetListedSlots()) {
        names.push_back(slot->GetName());
    }
    return names;
}

using SolidMaterialTest = PlayerRenderTest;

// The slots are the fragment stub's parameters under the stub's names, in its order, and
// belong to the material: each material has its own.
TEST_F(SolidMaterialTest, SlotsAreTheFragmentStubsParameters) {
    std::vector<std::string> parameters;
    for (const StubNode::ParamSlot& entry : library->GetStub(kSolidFragment)->GetParamSlots()) {
        parameters.push_back(*entry.param->name);
    }
    EXPECT_EQ(parameters,
              (std::vector<std::string>{"Color", "Texture", "Gloss", "Specular", "Rim", "Glow"}));

    auto first = Create<SolidMaterial>("Solid Material");
    auto second = Create<SolidMaterial>("Solid Material");
    EXPECT_EQ(ListedNames(*first), parameters);
    EXPECT_EQ(first->GetDependencySlots().size(), parameters.size());
    for (const std::string& name : parameters) {
        Slot* slot = first->FindSlot(name);
        ASSERT_NE(slot, nullptr) << name;
        EXPECT_NE(slot, second->FindSlot(name)) << name;
        EXPECT_NE(slot, library->GetStub(kSolidFragment)->FindSlot(name)) << name;
    }
    EXPECT_EQ(first->FindSlot("Solid Pass"), nullptr);
}

// Made with the library and the post-processor, a solid material says nothing at all.
TEST_F(SolidMaterialTest, MakingOneLogsNoWarningOrError) {
    LogCapture log;
    auto material = Create<SolidMaterial>("Solid Material");
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
}

// It resolves to its inner material: the visible pass of the solid stubs, culling front faces
// without blending, and the post-processor's shared shadow pass.
TEST_F(SolidMaterialTest, ResolvesToItsInnerMaterialWithBothPasses) {
    auto solid = Create<SolidMaterial>("Solid Material");
    auto drawable = Create<Drawable>("Drawable");
    EXPECT_TRUE(drawable->MaterialSlot().Connect(solid));
    EXPECT_EQ(drawable->MaterialSlot().GetTyped(), solid->GetMaterial());

    const auto& material = *solid->GetMaterial();
    EXPECT_EQ(material.GetPass(Material::kShadowPass), postProcessor->GetShadowPass());
    EXPECT_EQ(material.GetPass(Material::kSolidPass), solid->GetPass());
    Pass& pass = *solid->GetPass();
    EXPECT_EQ(pass.GetVertexShaderSlot().GetTyped()->GetMetadata()->name, kSolidVertex);
    EXPECT_EQ(pass.GetFragmentShaderSlot().GetTyped()->GetMetadata()->name, kSolidFragment);
    EXPECT_NE(pass.GetFragmentShaderSlot().GetTyped(), library->GetStub(kSolidFragment));
    EXPECT_EQ(*pass.GetFaceModeSlot().Get(), 0.0f);
    EXPECT_EQ(*pass.GetBlendingSlot().Get(), 1.0f);

    TestTarget target(gl(), kSize, kSize);
    pass.Apply(GlobalValues());
    ASSERT_TRUE(pass.HasProgram());
    EXPECT_TRUE(pass.GetRenderState().depthTest);
    EXPECT_EQ(pass.GetRenderState().cullMode, CullMode::Front);
    EXPECT_EQ(pass.GetRenderState().blendMode, BlendMode::None);
}

// With no light at all the surface shows only its self-illumination, Glow times Color: a
// "Color" set on the material is the colour drawn.
TEST_F(SolidMaterialTest, ColorSetsTheDrawnColour) {
    auto solid = Create<SolidMaterial>("Solid Material");
    auto cube = Create<CubeMeshNode>("Cube");
    for (auto* size : {&cube->SizeX(), &cube->SizeY(), &cube->SizeZ()}) {
        size->GetDefault()->SetValue(0.5f);
    }
    auto drawable = Create<Drawable>("Drawable");
    drawable->Mesh().Connect(cube);
    drawable->MaterialSlot().Connect(solid);
    auto glow = MakeFloat(1.0f);
    ASSERT_TRUE(solid->FindSlot("Glow")->Connect(glow));
    auto color = MakeValue<ValueType::Vec3>(Vec3{0.8f, 0.2f, 0.4f});
    ASSERT_TRUE(solid->FindSlot("Color")->Connect(color));

    TestTarget target(gl(), kSize, kSize);
    const struct {
        Vec3 color;
        std::vector<uint8_t> pixel;
    } cases[] = {{{0.8f, 0.2f, 0.4f}, {204, 51, 102, 255}},
                 {{0.0f, 1.0f, 0.0f}, {0, 255, 0, 255}},
                 {{0.0f, 0.0f, 0.0f}, {0, 0, 0, 255}}};
    for (const auto& c : cases) {
        color->SetValue(c.color);
        target.Clear(0x0000FF);
        drawable->Render(GlobalValues(), Material::kSolidPass, PrimitiveType::Triangles);
        target.Bind();
        EXPECT_TRUE(NearPixels(target.At(kSize / 2, kSize / 2), c.pixel))
            << c.color.x << " " << c.color.y << " " << c.color.z;
    }
}

// Two solid materials run the same stub texts: they share one program, and each still draws its
// own colour, whichever drew last.
TEST_F(SolidMaterialTest, TwoShareOneProgramAndDrawTheirOwnColours) {
    struct Lit {
        std::shared_ptr<SolidMaterial> solid;
        std::shared_ptr<Drawable> drawable;
        std::vector<uint8_t> pixel;
    };
    const auto makeLit = [this](Vec3 color, std::vector<uint8_t> pixel) {
        Lit lit{Create<SolidMaterial>("Solid Material"), Create<Drawable>("Drawable"),
                std::move(pixel)};
        auto cube = Create<CubeMeshNode>("Cube");
        for (auto* size : {&cube->SizeX(), &cube->SizeY(), &cube->SizeZ()}) {
            size->GetDefault()->SetValue(0.5f);
        }
        lit.drawable->Mesh().Connect(cube);
        lit.drawable->MaterialSlot().Connect(lit.solid);
        EXPECT_TRUE(lit.solid->FindSlot("Glow")->Connect(MakeFloat(1.0f)));
        EXPECT_TRUE(lit.solid->FindSlot("Color")->Connect(MakeValue<ValueType::Vec3>(color)));
        return lit;
    };
    const Lit lits[] = {makeLit({0.8f, 0.2f, 0.4f}, {204, 51, 102, 255}),
                        makeLit({0.0f, 1.0f, 0.0f}, {0, 255, 0, 255})};

    TestTarget target(gl(), kSize, kSize);
    const ProgramCounts before = cache().GetPrograms().GetCounts();
    std::vector<GLint> used;
    for (const Lit* lit : {&lits[0], &lits[1], &lits[0]}) {
        target.Clear(0x0000FF);
        lit->drawable->Render(GlobalValues(), Material::kSolidPass, PrimitiveType::Triangles);
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        used.push_back(program);
        target.Bind();
        EXPECT_TRUE(NearPixels(target.At(kSize / 2, kSize / 2), lit->pixel));
    }
    EXPECT_NE(used[0], 0);
    EXPECT_EQ(used, (std::vector<GLint>{used[0], used[0], used[0]}));
    const ProgramCounts after = cache().GetPrograms().GetCounts();
    EXPECT_EQ(after.linked - before.linked, 1u);
    EXPECT_EQ(after.shared - before.shared, 1u);
}

// A new text of the library's fragment stub changes every solid material's slots.
TEST(SolidMaterialSlots, FollowTheLibrarysFragmentStub) {
    StubLibrary library;
    library.AddStub("uber", kUber);
    library.AddStub(kSolidVertex, ":name \"v\"\n:input vec3 aPosition\nSHADER {\n}\n");
    const auto fragment = [](const std::string& params) {
        return ":name \"f\"\n:output vec4 GBufferTargetA\n" + params +
               "SHADER {\n  GBufferTargetA = vec4(1.0);\n}\n";
    };
    library.AddStub(kSolidFragment, fragment(":param vec3 Color\n"));
    LogCapture log;  // no post-processor here: said once, and nothing else changes
    auto material = Create<SolidMaterial>("Solid Material");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "No post-processor"), 1u) << log.Dump();
    EXPECT_EQ(material->GetMaterial()->GetPass(Material::kShadowPass), nullptr);

    const struct {
        const char* params;
        std::vector<std::string> slots;
    } edits[] = {
        {":param vec3 Color\n:param float Shine\n", {"Color", "Shine"}},
        {":param float Shine\n", {"Shine"}},
        {":param vec4 Shine\n:param float Rust\n", {"Shine", "Rust"}},
    };
    EXPECT_EQ(ListedNames(*material), std::vector<std::string>{"Color"});
    for (const auto& edit : edits) {
        library.AddStub(kSolidFragment, fragment(edit.params));
        EXPECT_EQ(ListedNames(*material), edit.slots) << edit.params;
    }
}

// Without the library's solid stubs a solid material has no slots and draws nothing, in either
// pass, and says which stub is missing once.
TEST_F(SolidMaterialTest, WithoutTheSolidStubsItHasNoSlotsAndDrawsNothing) {
    const struct {
        bool vertex;
        bool fragment;
        const char* missing;
    } cases[] = {
        {false, false, kSolidVertex}, {true, false, kSolidFragment}, {false, true, kSolidVertex}};
    auto cube = Create<CubeMeshNode>("Cube");
    cube->SizeX().GetDefault()->SetValue(0.5f);
    cube->SizeY().GetDefault()->SetValue(0.5f);
    for (const auto& c : cases) {
        StubLibrary small;
        small.AddStub("uber", kUber);
        for (const char* name : {kSolidVertex, kSolidFragment}) {
            if ((name == kSolidVertex && c.vertex) || (name == kSolidFragment && c.fragment)) {
                small.AddStub(name, *library->GetStub(name)->GetSourceSlot().Get());
            }
        }
        LogCapture log;
        auto solid = Create<SolidMaterial>("Solid Material");
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << log.Dump();
        EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                      "holds no \"" + std::string(c.missing) + "\" stub"),
                  1u)
            << log.Dump();
        EXPECT_TRUE(solid->GetListedSlots().empty());
        EXPECT_TRUE(solid->GetDependencySlots().empty());
        EXPECT_EQ(solid->FindSlot("Color"), nullptr);

        auto drawable = Create<Drawable>("Drawable");
        drawable->Mesh().Connect(cube);
        EXPECT_TRUE(drawable->MaterialSlot().Connect(solid));
        DrawRecorder recorder;
        for (int32_t pass : {Material::kShadowPass, Material::kSolidPass}) {
            drawable->Render(GlobalValues(), pass, PrimitiveType::Triangles);
        }
        EXPECT_EQ(recorder.Draws(), 0u);
    }
}

}  // namespace
