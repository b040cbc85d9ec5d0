// Drawables drawn on llvmpipe with a small marker quad and a flat colour per pass. The camera and
// projection are identities, so world x and y are the target's normalised coordinates: a unit
// is half the target, 32 pixels.
#include "render/Drawable.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DrawRecorder.h"
#include "GLTestContext.h"
#include "NodeFactory.h"
#include "ProbeNode.h"
#include "StubGraphs.h"
#include "gl/GpuMesh.h"
#include "render/Material.h"
#include "render/StaticMeshNode.h"
#include "shaders/Pass.h"

namespace {

constexpr int kSize = 64;
constexpr float kPixelsPerUnit = kSize / 2.0f;
constexpr float kHalfPi = 1.57079637f;

const char* const kUber = ":name \"uber\"\nSHADER {\n}\n";

// Instance i lands a quarter unit further along x than instance i - 1, so instances can be
// counted on the picture.
const char* const kMarkerVertex = R"(:name "marker-vertex"
:input vec3 aPosition
:global mat4 gTransformation
SHADER {
  vec3 at = aPosition + vec3(0.25 * float(gl_InstanceID), 0.0, 0.0);
  gl_Position = vec4(at, 1.0) * gTransformation;
}
)";

const char* const kFlatFragment = R"(:name "flat-fragment"
:output vec4 GBufferTargetA
:param vec3 color
SHADER {
  GBufferTargetA = vec4(color, 1.0);
}
)";

// The marker: a square of half size 1/16 around (1/4, 0), its edges on pixel edges.
constexpr float kMarkerX = 0.25f;
constexpr float kMarkerHalf = 0.0625f;

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kBackground{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};

// A square of the picture in pixels, [x0, x1) x [y0, y1), and its colour.
struct Square {
    float centreX, centreY, half;  // in world units
    Rgb color;

    bool Covers(int x, int y) const {
        const float px = (x + 0.5f) / kPixelsPerUnit - 1.0f;
        const float py = (y + 0.5f) / kPixelsPerUnit - 1.0f;
        return std::fabs(px - centreX) < half && std::fabs(py - centreY) < half;
    }
};

Vec3 ToVec3(Rgb color) {
    return Vec3{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f};
}

// Drawables with their own materials on one marker mesh, in a 64 x 64 target.
class DrawableTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        library = std::make_unique<StubLibrary>();
        library->AddStub("uber", kUber);
        target = std::make_unique<TestTarget>(gl(), kSize, kSize);
        marker = MakeMarker();
    }

    void TearDown() override {
        marker.reset();
        target.reset();
        library.reset();
    }

    std::shared_ptr<StaticMeshNode> MakeMarker() {
        const float h = kMarkerHalf;
        const float corners[] = {kMarkerX - h, -h, 0, kMarkerX + h, -h, 0,
                                 kMarkerX - h, h,  0, kMarkerX + h, h,  0};
        const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
        GpuMesh* mesh = cache().CreateMesh();
        mesh->Init(cache().GetVertexFormat(1), 4);
        mesh->SetVertices(corners);
        mesh->SetIndexCount(6);
        mesh->SetIndices(indices);
        auto node = Create<StaticMeshNode>("Static Mesh");
        node->SetMesh(mesh);
        return node;
    }

    // No culling and no blending: every covered pixel takes the colour.
    std::shared_ptr<Pass> MakePass(Rgb color) {
        auto pass = Create<Pass>("Pass");
        auto fragment = MakeStub(kFlatFragment);
        dynamic_cast<ValueSlot<ValueType::Vec3>&>(*fragment->FindSlot("color"))
            .GetDefault()
            ->SetValue(ToVec3(color));
        pass->GetFaceModeSlot().GetDefault()->SetValue(0.5f);
        pass->GetBlendingSlot().GetDefault()->SetValue(1.0f);
        pass->GetVertexShaderSlot().Connect(MakeStub(kMarkerVertex));
        pass->GetFragmentShaderSlot().Connect(fragment);
        return pass;
    }

    // `image` for the picture (pass index 1), `shadow` for the shadow map (pass index 0).
    std::shared_ptr<Material> MakeMaterial(Rgb image, std::optional<Rgb> shadow) {
        auto material = Create<Material>("Material");
        material->SolidPass().Connect(MakePass(image));
        if (shadow) {
            material->ShadowPass().Connect(MakePass(*shadow));
        }
        return material;
    }

    // A drawable of the marker in `color` (the same in both passes), or without a mesh and
    // material when there is no colour.
    std::shared_ptr<Drawable> MakeDrawable(std::optional<Rgb> color, const char* name = "") {
        return MakeDrawable(color ? MakeMaterial(*color, *color) : nullptr, name);
    }

    // A drawable of the marker with `material`, or without a mesh when there is none.
    std::shared_ptr<Drawable> MakeDrawable(const std::shared_ptr<Material>& material,
                                           const char* name) {
        auto drawable = Create<Drawable>("Drawable");
        drawable->SetName(name);
        if (material) {
            drawable->Mesh().Connect(marker);
            drawable->MaterialSlot().Connect(material);
        }
        return drawable;
    }

    static GlobalValues AtTime(float time) {
        GlobalValues values;
        values.gTime = time;
        return values;
    }

    // "" when the picture holds exactly `squares` on the background.
    std::string Draw(Drawable& drawable, int32_t passIndex, const std::vector<Square>& squares) {
        target->Clear(0x000000);
        drawable.Render(GlobalValues(), passIndex, PrimitiveType::Triangles);
        target->Bind();
        return target->Compare([&](int x, int y) -> std::vector<uint8_t> {
            Rgb color = kBackground;
            for (const Square& square : squares) {
                if (square.Covers(x, y)) {
                    color = square.color;
                }
            }
            return {color.r, color.g, color.b, 255};
        });
    }

    std::unique_ptr<StubLibrary> library;
    std::unique_ptr<TestTarget> target;
    std::shared_ptr<StaticMeshNode> marker;
};

TEST_F(DrawableTest, MaterialPassesByIndex) {
    auto material = Create<Material>("Material");
    auto solid = Create<Pass>("Pass");
    auto shadow = Create<Pass>("Pass");
    material->SolidPass().Connect(solid);
    material->ShadowPass().Connect(shadow);
    const struct {
        int32_t index;
        std::shared_ptr<Pass> pass;
    } cases[] = {{-1, nullptr}, {0, shadow}, {1, solid}, {2, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(material->GetPass(c.index), c.pass) << "index " << c.index;
    }
    EXPECT_EQ(material->FindSlot("Solid Pass"), &material->SolidPass());
    EXPECT_EQ(material->FindSlot("Shadow Pass"), &material->ShadowPass());
}

// Scale by a power of two, then rotate, then move: each case places the marker elsewhere.
TEST_F(DrawableTest, LocalTransformPlacesTheMarker) {
    const struct {
        const char* name;
        Vec3 move;
        Vec3 rotate;
        float scale;
        Square expected;
    } cases[] = {
        {"nothing", {}, {}, 0.0f, {0.25f, 0.0f, 0.0625f, kRed}},
        {"scale 1 doubles", {}, {}, 1.0f, {0.5f, 0.0f, 0.125f, kRed}},
        {"scale -1 halves", {}, {}, -1.0f, {0.125f, 0.0f, 0.03125f, kRed}},
        {"rotate z turns x onto y", {}, {0, 0, kHalfPi}, 0.0f, {0.0f, 0.25f, 0.0625f, kRed}},
        {"move", {0.25f, -0.5f, 0}, {}, 0.0f, {0.5f, -0.5f, 0.0625f, kRed}},
        {"scale, rotate, then move",
         {0.5f, 0, 0},
         {0, 0, kHalfPi},
         1.0f,
         {0.5f, 0.5f, 0.125f, kRed}},
    };
    for (const auto& c : cases) {
        auto drawable = MakeDrawable(kRed);
        drawable->Move().GetDefault()->SetValue(c.move);
        drawable->Rotate().GetDefault()->SetValue(c.rotate);
        drawable->Scale().GetDefault()->SetValue(c.scale);
        EXPECT_EQ(Draw(*drawable, Material::kSolidPass, {c.expected}), "") << c.name;
    }
}

// "Instances" truncated toward zero; nothing for NaN or below zero, and a bound above.
TEST_F(DrawableTest, InstancesAreTruncatedAndBounded) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float instances;
        GLsizei drawn;
    } cases[] = {{1.0f, 1},
                 {0.0f, 0},
                 {2.9f, 2},
                 {3.0f, 3},
                 {-1.0f, 0},
                 {-0.5f, 0},
                 {nan, 0},
                 {-infinity, 0},
                 {1e30f, Drawable::kMaxInstances},
                 {infinity, Drawable::kMaxInstances},
                 {Drawable::kMaxInstances + 0.5f, Drawable::kMaxInstances}};
    for (const auto& c : cases) {
        auto drawable = MakeDrawable(kGreen);
        drawable->Instances().GetDefault()->SetValue(c.instances);
        DrawRecorder recorder;
        if (c.drawn <= 3) {
            std::vector<Square> squares;
            for (int i = 0; i < c.drawn; ++i) {
                squares.push_back(Square{kMarkerX + 0.25f * i, 0.0f, kMarkerHalf, kGreen});
            }
            EXPECT_EQ(Draw(*drawable, Material::kSolidPass, squares), "") << c.instances;
        } else {
            drawable->Render(GlobalValues(), Material::kSolidPass, PrimitiveType::Triangles);
        }
        EXPECT_EQ(recorder.Instances(), std::vector<GLsizei>{c.drawn}) << c.instances;
    }
}

TEST_F(DrawableTest, FreshDrawableDrawsOneInstanceInPlace) {
    auto drawable = MakeDrawable(kBlue);
    EXPECT_EQ(*drawable->Instances().Get(), 1.0f);
    EXPECT_EQ(Draw(*drawable, Material::kSolidPass, {{kMarkerX, 0.0f, kMarkerHalf, kBlue}}), "");
}

// Children start from their parent's transform; siblings each from the same one.
//
//   parent (blue, move -1/2 x)
//     +-- a (red, move +1/4 y)
//     |     +-- c (yellow, move +1/4 y)
//     +-- b (green, rotate a quarter turn about z)
TEST_F(DrawableTest, ChildrenInheritTheirParentsTransform) {
    auto parent = MakeDrawable(kBlue);
    auto a = MakeDrawable(kRed);
    auto b = MakeDrawable(kGreen);
    auto c = MakeDrawable(kYellow);
    parent->Move().GetDefault()->SetValue(Vec3{-0.5f, 0, 0});
    a->Move().GetDefault()->SetValue(Vec3{0, 0.25f, 0});
    c->Move().GetDefault()->SetValue(Vec3{0, 0.25f, 0});
    b->Rotate().GetDefault()->SetValue(Vec3{0, 0, kHalfPi});
    parent->Children().Connect(a);
    parent->Children().Connect(b);
    a->Children().Connect(c);
    EXPECT_EQ(Draw(*parent, Material::kSolidPass,
                   {{-0.25f, 0.0f, kMarkerHalf, kBlue},
                    {-0.25f, 0.25f, kMarkerHalf, kRed},
                    {-0.25f, 0.5f, kMarkerHalf, kYellow},
                    {-0.5f, 0.25f, kMarkerHalf, kGreen}}),
              "");
}

TEST_F(DrawableTest, DrawableWithoutMeshOrMaterialStillMovesItsChildren) {
    auto group = MakeDrawable(std::nullopt);
    auto child = MakeDrawable(kRed);
    group->Move().GetDefault()->SetValue(Vec3{0, 0.5f, 0});
    group->Children().Connect(child);
    EXPECT_EQ(Draw(*group, Material::kSolidPass, {{kMarkerX, 0.5f, kMarkerHalf, kRed}}), "");

    auto alone = MakeDrawable(std::nullopt);
    alone->Move().GetDefault()->SetValue(Vec3{0, 0.5f, 0});
    EXPECT_EQ(Draw(*alone, Material::kSolidPass, {}), "");
}

// The parent's material has no shadow pass: in the shadow pass neither it nor its child is
// drawn; in the picture both are. Each pass has its own colour.
TEST_F(DrawableTest, MaterialWithoutShadowPassKeepsItsDrawableOutOfTheShadowMap) {
    auto parent = Create<Drawable>("Drawable");
    parent->Mesh().Connect(marker);
    parent->MaterialSlot().Connect(MakeMaterial(kRed, std::nullopt));
    auto child = Create<Drawable>("Drawable");
    child->Mesh().Connect(marker);
    child->MaterialSlot().Connect(MakeMaterial(kGreen, kBlue));
    child->Move().GetDefault()->SetValue(Vec3{0, 0.25f, 0});
    parent->Children().Connect(child);

    const Square parentSquare{kMarkerX, 0.0f, kMarkerHalf, kRed};
    EXPECT_EQ(Draw(*parent, Material::kShadowPass, {}), "");
    EXPECT_EQ(
        Draw(*parent, Material::kSolidPass, {parentSquare, {kMarkerX, 0.25f, kMarkerHalf, kGreen}}),
        "");
    EXPECT_EQ(Draw(*child, Material::kShadowPass, {{kMarkerX, 0.25f, kMarkerHalf, kBlue}}), "");
}

// A drawable that the walk meets again below itself is not drawn again there: one Error line per
// frame (gTime), however often the frame draws it.
//
//   a --Children--> b --Children--> a        self --Children--> self
TEST_F(DrawableTest, CyclesOfChildrenAreCutAndReportedOncePerFrame) {
    auto a = MakeDrawable(kRed, "a");
    auto b = MakeDrawable(kGreen, "b");
    b->Move().GetDefault()->SetValue(Vec3{0, 0.25f, 0});
    a->Children().Connect(b);
    b->Children().Connect(a);
    auto self = MakeDrawable(kBlue, "self");
    self->Children().Connect(self);

    const struct {
        std::shared_ptr<Drawable> root;
        const char* reported;
        size_t draws;
    } cases[] = {{a, "Drawable \"a\" is among its own children", 2},
                 {self, "Drawable \"self\" is among its own children", 1}};
    for (const auto& c : cases) {
        LogCapture log;
        DrawRecorder recorder;
        for (float time : {1.0f, 1.0f, 2.0f}) {
            for (int32_t pass : {Material::kShadowPass, Material::kSolidPass}) {
                c.root->Render(AtTime(time), pass, PrimitiveType::Triangles);
            }
        }
        EXPECT_EQ(recorder.Draws(), 6 * c.draws) << c.reported;
        EXPECT_EQ(log.Count(LogLevel::Error), 2u) << log.Dump();
        EXPECT_EQ(log.CountContaining(LogLevel::Error, c.reported), 2u) << log.Dump();
    }
    // The cycles hold their drawables; cut them so that they go.
    b->Children().DisconnectAll(false);
    self->Children().DisconnectAll(false);
}

// A chain of children deeper than the limit is drawn to the limit, with one Error line per frame.
TEST_F(DrawableTest, ChildrenBeyondTheDepthLimitAreNotDrawn) {
    const auto material = MakeMaterial(kRed, kRed);
    std::vector<std::shared_ptr<Drawable>> chain;
    for (int i = 0; i < Drawable::kMaxDepth + 10; ++i) {
        chain.push_back(MakeDrawable(material, ("level " + std::to_string(i + 1)).c_str()));
        if (i > 0) {
            chain[i - 1]->Children().Connect(chain[i]);
        }
    }
    LogCapture log;
    DrawRecorder recorder;
    chain.front()->Render(AtTime(3.0f), Material::kSolidPass, PrimitiveType::Triangles);
    chain.front()->Render(AtTime(3.0f), Material::kShadowPass, PrimitiveType::Triangles);
    EXPECT_EQ(recorder.Draws(), 2u * Drawable::kMaxDepth);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "The children of drawable \"level 256\" lie deeper than 256"),
              1u)
        << log.Dump();

    // A chain of exactly the limit is drawn whole, silently.
    chain[Drawable::kMaxDepth - 1]->Children().DisconnectAll(false);
    log.Clear();
    recorder.Clear();
    chain.front()->Render(AtTime(4.0f), Material::kSolidPass, PrimitiveType::Triangles);
    EXPECT_EQ(recorder.Draws(), static_cast<size_t>(Drawable::kMaxDepth));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// Two drawables per level, each holding both of the next level: the paths double with every
// level, and a walk stops at its bound of visits instead of running for ever.
TEST_F(DrawableTest, ChildrenSharedAlongManyPathsAreBounded) {
    const struct {
        int levels;
        size_t errors;
    } cases[] = {{10, 0}, {40, 1}};
    for (const auto& c : cases) {
        const auto material = MakeMaterial(kRed, kRed);
        std::vector<std::shared_ptr<Drawable>> previous;
        std::shared_ptr<Drawable> root = MakeDrawable(std::nullopt, "lattice");
        previous.push_back(root);
        for (int level = 0; level < c.levels; ++level) {
            std::vector<std::shared_ptr<Drawable>> current = {MakeDrawable(std::nullopt),
                                                              MakeDrawable(std::nullopt)};
            if (level + 1 == c.levels) {
                current = {MakeDrawable(material, ""), MakeDrawable(material, "")};
            }
            for (const auto& parent : previous) {
                for (const auto& child : current) {
                    parent->Children().Connect(child);
                }
            }
            previous = current;
        }
        LogCapture log;
        DrawRecorder recorder;
        root->Render(AtTime(0.0f), Material::kSolidPass, PrimitiveType::Triangles);
        root->Render(AtTime(0.0f), Material::kSolidPass, PrimitiveType::Triangles);
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors) << log.Dump();
        if (c.errors == 0) {
            EXPECT_EQ(recorder.Draws(), 2u << c.levels) << c.levels;
        } else {
            EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                          "Drawable \"lattice\" reaches more than 65536"),
                      1u)
                << log.Dump();
            EXPECT_LT(recorder.Draws(), 2u * Drawable::kMaxVisits);
        }
    }
}

// Connection and value changes reach what holds the node as OutputChanged.
TEST_F(DrawableTest, ChangesReachDependantsAsOutputChanged) {
    auto drawable = MakeDrawable(std::nullopt);
    auto material = Create<Material>("Material");
    auto probe = ProbeNode::Make("probe");
    probe->AddSlot("drawable").Connect(drawable);
    probe->AddSlot("material").Connect(material);

    const struct {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"drawable value", [&] { drawable->Scale().GetDefault()->SetValue(1.0f); }},
        {"drawable connection", [&] { drawable->Mesh().Connect(marker); }},
        {"material connection", [&] { material->SolidPass().Connect(Create<Pass>("Pass")); }},
    };
    for (const auto& c : cases) {
        probe->received.clear();
        c.make();
        EXPECT_GE(probe->CountReceived(MessageType::OutputChanged), 1u) << c.change;
    }
}

}  // namespace
