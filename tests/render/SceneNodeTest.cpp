// Scenes drawn on llvmpipe through the player's render targets, with the library's stubs, the
// post-processor's shadow pass and a camera: a red cube standing on a grey floor under the sky
// light, and small variations of it.
#include "render/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DrawRecorder.h"
#include "GLCallCounter.h"
#include "GLTestContext.h"
#include "NodeFactory.h"
#include "PlayerRenderTest.h"
#include "PngFile.h"
#include "ProbeNode.h"
#include "gl/TextureResource.h"
#include "graph/GlobalTimeNode.h"
#include "graph/SceneTimeNode.h"
#include "math/Matrix.h"
#include "nodes/CameraNode.h"
#include "nodes/FloatSplineNode.h"
#include "render/CubeMeshNode.h"
#include "render/Drawable.h"
#include "render/PostProcessor.h"
#include "render/RenderTargets.h"
#include "render/SolidMaterial.h"
#include "shaders/GlobalValues.h"
#include "shaders/StubLibrary.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

const Vec3 kSunFromFrontRight{0.5f, 0.8f, 0.3f};  // towards the light
const Vec3 kSunFromBackLeft{-0.5f, 0.8f, -0.3f};

template <ValueType N>
void SetDefault(ValueSlot<N>& slot, const ValueOf<N>& value) {
    slot.GetDefault()->SetValue(value);
}

template <ValueType N>
void SetParam(SolidMaterial& material, const char* name, const ValueOf<N>& value) {
    auto* slot = dynamic_cast<ValueSlot<N>*>(material.FindSlot(name));
    ASSERT_NE(slot, nullptr) << name;
    slot->GetDefault()->SetValue(value);
}

std::shared_ptr<SolidMaterial> MakeSolid(Vec3 color, float gloss, float specular, float rim) {
    auto material = Create<SolidMaterial>("Solid Material");
    SetParam<ValueType::Vec3>(*material, "Color", color);
    SetParam<ValueType::Float>(*material, "Gloss", gloss);
    SetParam<ValueType::Float>(*material, "Specular", specular);
    SetParam<ValueType::Float>(*material, "Rim", rim);
    return material;
}

std::shared_ptr<Drawable> MakeBox(Vec3 halfSize, Vec3 at,
                                  const std::shared_ptr<SolidMaterial>& material) {
    auto cube = Create<CubeMeshNode>("Cube");
    SetDefault(cube->SizeX(), halfSize.x);
    SetDefault(cube->SizeY(), halfSize.y);
    SetDefault(cube->SizeZ(), halfSize.z);
    auto drawable = Create<Drawable>("Drawable");
    drawable->Mesh().Connect(cube);
    drawable->MaterialSlot().Connect(material);
    SetDefault(drawable->Move(), at);
    return drawable;
}

// A cube of edge 2 standing on a floor of 16 x 16 whose top is y = 0, seen from the front left
// and above (the eye near (-8.7, 7.7, 8.7)), looking at the cube's middle.
struct CubeOnFloor {
    CubeOnFloor() {
        floor = MakeBox(Vec3{8.0f, 0.1f, 8.0f}, Vec3{0.0f, -0.1f, 0.0f},
                        MakeSolid(Vec3{0.5f, 0.5f, 0.48f}, 0.3f, 0.2f, 0.0f));
        cube = MakeBox(Vec3{1.0f, 1.0f, 1.0f}, Vec3{0.0f, 1.0f, 0.0f},
                       MakeSolid(Vec3{0.8f, 0.18f, 0.08f}, 0.65f, 0.5f, 0.3f));
        camera = Create<CameraNode>("Camera");
        SetDefault(camera->Target(), Vec3{0.0f, 1.0f, 0.0f});
        SetDefault(camera->Distance(), 14.0f);
        SetDefault(camera->Orientation(), Vec3{0.5f, 0.785f, 0.0f});
        scene = Create<SceneNode>("Scene");
        scene->Drawables().Connect(floor);
        scene->Drawables().Connect(cube);
        scene->Camera().Connect(camera);
        SetDefault(scene->SkylightDirection(), kSunFromFrontRight);
        SetDefault(scene->SkylightColor(), Vec3{1.0f, 0.96f, 0.9f});
        SetDefault(scene->AmbientFactor(), 0.3f);
        SetDefault(scene->ShadowMapSize(), Vec3{10.0f, 10.0f, 20.0f});
    }

    std::shared_ptr<Drawable> floor;
    std::shared_ptr<Drawable> cube;
    std::shared_ptr<CameraNode> camera;
    std::shared_ptr<SceneNode> scene;
};

// The light of one pixel of a linear image, by Rec. 709 weights; NaN outside the image.
float Luminance(const std::vector<float>& rgba, int width, int height, Vec2 pixel) {
    if (!(pixel.x >= 0.0f && pixel.x < width && pixel.y >= 0.0f && pixel.y < height)) {
        ADD_FAILURE() << "pixel (" << pixel.x << ", " << pixel.y << ") outside the image";
        return std::nanf("");
    }
    const size_t at = 4 * (static_cast<size_t>(pixel.y) * width + static_cast<size_t>(pixel.x));
    return 0.2126f * rgba[at] + 0.7152f * rgba[at + 1] + 0.0722f * rgba[at + 2];
}

// True when some pixel's red, green or blue is above `floor`.
template <typename T>
bool AnyColour(const std::vector<T>& rgba, T floor) {
    for (size_t i = 0; i < rgba.size(); ++i) {
        if (i % 4 != 3 && rgba[i] > floor) {
            return true;
        }
    }
    return false;
}

// Scenes drawn as the player draws them, into render targets of each test's own size.
class SceneNodeTest : public PlayerRenderTest {
protected:
    // The main target resolved into the secondary one, as linear RGBA floats, bottom row first.
    static std::vector<float> ReadMain(RenderTargets& targets) {
        const Vec2 size = targets.GetSize();
        const int w = static_cast<int>(size.x);
        const int h = static_cast<int>(size.y);
        OpenGLAPI::Get().BlitFrameBuffer(targets.MainFramebuffer(), targets.SecondaryFramebuffer(),
                                         0, 0, w, h, 0, 0, w, h);
        OpenGLAPI::Get().BindFrameBuffer(targets.SecondaryFramebuffer());
        std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, pixels.data());
        return pixels;
    }

    // For people to look at: the linear image with a soft shoulder and the display's gamma.
    static void SaveLinear(const std::string& name, int w, int h, const std::vector<float>& rgba) {
        std::vector<uint8_t> bytes(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i) {
            const float mapped = i % 4 == 3 ? 1.0f : rgba[i] / (1.0f + rgba[i]);
            bytes[i] = static_cast<uint8_t>(std::lround(255.0f * std::pow(mapped, 1.0f / 2.2f)));
        }
        EXPECT_TRUE(SaveFrame(name, w, h, bytes));
    }

    // Clears the main target as a clip would and renders the scene at global time 1.
    static GlobalValues Render(SceneNode& scene, RenderTargets& targets) {
        GlobalValues values;
        frameCallbacks(1.0f);
        targets.BindMain(values);
        OpenGLAPI::Get().Clear(true, true, 0x000000);
        scene.SetTime(0.0f);
        scene.Render(targets, values);
        return values;
    }
};

// The pixel a world point lands on in the image pass that `values` hold.
Vec2 PixelOf(const GlobalValues& values, Vec3 point, int width, int height) {
    const Matrix m = Multiply(values.gProjection, values.gCamera);
    float clip[4];
    for (int r = 0; r < 4; ++r) {
        clip[r] = m.At(r, 0) * point.x + m.At(r, 1) * point.y + m.At(r, 2) * point.z + m.At(r, 3);
    }
    return Vec2{(clip[0] / clip[3] * 0.5f + 0.5f) * width,
                (clip[1] / clip[3] * 0.5f + 0.5f) * height};
}

// The cube's shadow falls on the floor away from the light, and of the cube's three visible
// faces the one turned most to the light is the brightest. With the light on the other side
// the shadow and the order of the faces turn round.
TEST_F(SceneNodeTest, CubeCastsItsShadowOnTheFloorAndIsLitFromTheLight) {
    const struct {
        const char* name;
        Vec3 light;
        Vec3 shaded;  // a floor point whose path to the light crosses the cube
        Vec3 lit;     // a floor point at a similar distance in full light
        // Visible faces, brightest first.
        std::vector<Vec3> faces;
    } cases[] = {
        {"sun_front_right",
         kSunFromFrontRight,
         {-1.6f, 0.0f, -0.5f},
         {-3.0f, 0.0f, 2.0f},
         {{0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}}},
        {"sun_back_left",
         kSunFromBackLeft,
         {1.5f, 0.0f, 1.5f},
         {3.0f, 0.0f, 3.0f},
         {{0.0f, 2.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}}},
    };
    LogCapture log;
    RenderTargets targets(Vec2{kWidth, kHeight});
    CubeOnFloor world;
    for (const auto& c : cases) {
        SetDefault(world.scene->SkylightDirection(), c.light);
        const GlobalValues values = Render(*world.scene, targets);
        const std::vector<float> image = ReadMain(targets);
        SaveLinear(std::string("scene_cube_on_floor_") + c.name, kWidth, kHeight, image);

        const auto light = [&](Vec3 point) {
            return Luminance(image, kWidth, kHeight, PixelOf(values, point, kWidth, kHeight));
        };
        EXPECT_LT(light(c.shaded), 0.6f * light(c.lit)) << c.name;
        for (size_t i = 1; i < c.faces.size(); ++i) {
            EXPECT_GT(light(c.faces[i - 1]), light(c.faces[i])) << c.name << " face " << i;
        }
    }
    // A sound scene is made, compiled and drawn without a word above Info.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << log.Dump();
}

// The image pass goes to the square target when gDirectToSquare is set, else to the screen when
// gDirectToScreen is, else to the main target; the depth-of-field values are copied only then.
TEST_F(SceneNodeTest, RoutingFlagsChooseTheTargetAndKeepDepthOfField) {
    enum Target { kMain, kScreen, kSquare };
    const struct {
        float toScreen;
        float toSquare;
        Target drawn;
    } cases[] = {{0.0f, 0.0f, kMain},   {0.5f, 0.5f, kMain},   {0.7f, 0.0f, kScreen},
                 {0.0f, 0.6f, kSquare}, {0.7f, 0.6f, kSquare}, {1.0f, 0.51f, kSquare}};
    const int size = GLTestContext::kWidth;  // the screen is the test window
    RenderTargets targets(Vec2{static_cast<float>(size), static_cast<float>(size)});
    CubeOnFloor world;
    SetDefault(world.scene->DofEnabled(), 1.0f);
    SetDefault(world.scene->DofFocusDistance(), 12.0f);
    SetDefault(world.scene->DofBlur(), 3.0f);
    for (const auto& c : cases) {
        GlobalValues values;
        targets.BindSquare(values);
        gl().Clear(true, true, 0x000000);
        targets.BindScreen(values);
        gl().Clear(true, true, 0x000000);
        targets.BindMain(values);
        gl().Clear(true, true, 0x000000);
        values.gDirectToScreen = c.toScreen;
        values.gDirectToSquare = c.toSquare;
        values.gPPDofFocusDistance = -1.0f;
        world.scene->Render(targets, values);

        const auto drawnOn = [&](uint32_t frameBuffer, int width, int height) {
            gl().BindFrameBuffer(frameBuffer);
            return AnyColour<uint8_t>(ReadPixels(0, 0, width, height), 8);
        };
        const bool onMain = AnyColour<float>(ReadMain(targets), 0.03f);
        const int square = RenderTargets::kSquareSize;
        EXPECT_EQ(onMain, c.drawn == kMain) << c.toScreen << " " << c.toSquare;
        EXPECT_EQ(drawnOn(0, size, size), c.drawn == kScreen) << c.toScreen << " " << c.toSquare;
        EXPECT_EQ(drawnOn(targets.SquareFramebuffer(), square, square), c.drawn == kSquare)
            << c.toScreen << " " << c.toSquare;
        const float expectedSize = c.drawn == kSquare ? square : size;
        EXPECT_EQ(values.gRenderTargetSize.x, expectedSize);
        if (c.drawn == kMain) {
            EXPECT_EQ(values.gPPDofEnabled, 1.0f);
            EXPECT_EQ(values.gPPDofFocusDistance, 12.0f);
            EXPECT_EQ(values.gPPDofBlur, 3.0f);
        } else {
            EXPECT_EQ(values.gPPDofFocusDistance, -1.0f) << c.toScreen << " " << c.toSquare;
            EXPECT_EQ(values.gPPDofEnabled, 0.0f);
        }
    }
}

// The values the shadow pass leaves for the image pass: the light's view and box, the sky light
// as set, and gTime from the scene's own Global Time node.
TEST_F(SceneNodeTest, ShadowPassSetsTheSkyLightValues) {
    const struct {
        Vec3 direction;
        Vec3 viewedAlong;  // the unit direction towards the light that the view is made from
    } cases[] = {{{0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
                 {{0.5f, 0.5f, 0.5f}, Normalize(Vec3{1.0f, 1.0f, 1.0f})},
                 // No direction at all: straight down, as the solid stub lights it.
                 {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}};
    RenderTargets targets(Vec2{64.0f, 64.0f});
    CubeOnFloor world;
    SetDefault(world.scene->ShadowMapSize(), Vec3{30.0f, 30.0f, 50.0f});
    SetDefault(world.scene->SampleSpread(), 4.0f);
    SetDefault(world.scene->ShadowSpread(), 7.0f);
    for (const auto& c : cases) {
        SetDefault(world.scene->SkylightDirection(), c.direction);
        GlobalValues values;
        frameCallbacks(7.5f);
        world.scene->Render(targets, values);
        const Matrix expectedCamera =
            Multiply(LookAt(-c.viewedAlong, Vec3{}, Vec3{0.0f, 1.0f, 0.0f}),
                     Translation(Vec3{0.0f, -1.0f, 0.0f}));
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(values.gSkylightCamera.m[i], expectedCamera.m[i]) << i;
            EXPECT_TRUE(std::isfinite(values.gSkylightCamera.m[i])) << i;
        }
        const Matrix& box = values.gSkylightProjection;
        EXPECT_FLOAT_EQ(box.At(0, 0), 1.0f / 30.0f);
        EXPECT_FLOAT_EQ(box.At(1, 1), 1.0f / 30.0f);
        EXPECT_FLOAT_EQ(box.At(2, 2), -1.0f / 50.0f);
        EXPECT_EQ(box.At(0, 3), 0.0f);
        EXPECT_EQ(box.At(1, 3), 0.0f);
        EXPECT_EQ(box.At(2, 3), 0.0f);
        EXPECT_EQ(values.gSkylightDirection, c.direction);
        EXPECT_EQ(values.gSkylightColor, (Vec3{1.0f, 0.96f, 0.9f}));
        EXPECT_EQ(values.gSkylightAmbient, 0.3f);
        EXPECT_EQ(values.gSkylightSpread, 7.0f);
        EXPECT_EQ(values.gSkylightSampleSpread, 4.0f);
        EXPECT_EQ(values.gTime, 7.5f);
        EXPECT_EQ(values.gSkylightTexture, targets.ShadowDepth());
    }
}

// Without a camera a scene binds nothing, draws nothing and leaves the values as they were.
TEST_F(SceneNodeTest, WithoutCameraNothingIsBoundOrDrawn) {
    RenderTargets targets(Vec2{64.0f, 64.0f});
    CubeOnFloor world;
    world.scene->Camera().Disconnect(world.camera);
    GlobalValues values;
    values.gPPDofBlur = -2.0f;
    GlobalValues before;
    std::memcpy(&before, &values, sizeof(GlobalValues));
    GLCallCounter<__glewBindFramebuffer> binds;
    DrawRecorder draws;
    world.scene->Render(targets, values);
    EXPECT_EQ(binds.Count(), 0);
    EXPECT_EQ(draws.Draws(), 0u);
    EXPECT_EQ(std::memcmp(&values, &before, sizeof(GlobalValues)), 0);
}

// SetTime hands the clip time to every Scene Time node the scene reaches, the spline's own
// among them, and to none it does not reach; the same time again notifies nobody.
TEST_F(SceneNodeTest, SetTimeReachesTheSceneTimeNodes) {
    CubeOnFloor world;
    auto onCamera = Create<SceneTimeNode>("Scene Time");
    world.camera->ShakeTime().Connect(onCamera);
    auto spline = Create<FloatSplineNode>("Float Spline");
    world.scene->DofBlur().Connect(spline);
    auto elsewhere = Create<SceneTimeNode>("Scene Time");
    auto probe = ProbeNode::Make("probe");
    probe->AddSlot("time").Connect(onCamera);

    world.scene->SetTime(2.5f);
    EXPECT_EQ(*onCamera->GetValue(), 2.5f);
    EXPECT_EQ(*spline->GetSceneTime()->GetValue(), 2.5f);
    EXPECT_EQ(*elsewhere->GetValue(), 0.0f);

    probe->received.clear();
    world.scene->SetTime(2.5f);
    EXPECT_EQ(probe->CountReceived(MessageType::ValueChanged), 0u);
    world.scene->SetTime(3.0f);
    EXPECT_EQ(probe->CountReceived(MessageType::ValueChanged), 1u);

    // A node connected later is found at the next SetTime.
    world.cube->Scale().Connect(elsewhere);
    world.scene->SetTime(4.0f);
    EXPECT_EQ(*elsewhere->GetValue(), 4.0f);
    EXPECT_EQ(*onCamera->GetValue(), 4.0f);
    EXPECT_EQ(world.scene->GetTime(), 0.0f);
}

// A deep hierarchy: a Scene Time node connected at the foot of a chain of drawables after the
// scene was evaluated is found at the next SetTime, though no news of the connection crosses the
// chain; whatever holds the chain's head and hears upstream connections still hears of it.
TEST_F(SceneNodeTest, ChangesAtTheFootOfADrawableChainReachWhoNeedsThem) {
    CubeOnFloor world;
    std::vector<std::shared_ptr<Drawable>> chain{Create<Drawable>("Drawable")};
    for (int i = 1; i < 300; ++i) {
        chain.push_back(Create<Drawable>("Drawable"));
        chain[i - 1]->Children().Connect(chain[i]);
    }
    world.cube->Children().Connect(chain.front());
    world.scene->SetTime(1.0f);
    auto holder = ProbeNode::Make("ghost-like holder");
    holder->AddSlot("head").Connect(chain.front());

    auto time = Create<SceneTimeNode>("Scene Time");
    chain.back()->Scale().Connect(time);
    EXPECT_GE(holder->CountReceived(MessageType::UpstreamConnectionChanged), 1u);
    world.scene->SetTime(2.0f);
    EXPECT_EQ(*time->GetValue(), 2.0f);

    chain.back()->Scale().Disconnect(time);
    world.scene->SetTime(3.0f);
    EXPECT_EQ(*time->GetValue(), 2.0f) << "no longer reached";
}

// A Scene Time node that an editor moves tells the scene: its time goes to the scene, to the
// other Scene Time nodes and on to the scene's dependants.
TEST_F(SceneNodeTest, SceneTimeChangedSpreadsTheSendersTime) {
    CubeOnFloor world;
    auto first = Create<SceneTimeNode>("Scene Time");
    auto second = Create<SceneTimeNode>("Scene Time");
    world.camera->ShakeTime().Connect(first);
    world.camera->ShakeSpeed().Connect(second);
    world.scene->SetTime(1.0f);
    auto probe = ProbeNode::Make("clip");
    probe->AddSlot("scene").Connect(world.scene);

    first->SetValue(6.0f);
    world.scene->PostMessage(MessageType::SceneTimeChanged, nullptr, first);
    EXPECT_EQ(world.scene->GetTime(), 6.0f);
    EXPECT_EQ(*second->GetValue(), 6.0f);
    EXPECT_EQ(probe->CountReceived(MessageType::SceneTimeChanged), 1u);
}

}  // namespace
