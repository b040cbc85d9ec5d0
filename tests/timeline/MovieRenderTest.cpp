// Whole frames through MovieNode::Render: which clips draw, where, and when post-processing runs.
// The scenes draw flat rectangles with stubs of their own, so every pixel they write is known.
#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "MovieFixture.h"
#include "NodeFactory.h"
#include "StubGraphs.h"
#include "graph/SceneTimeNode.h"
#include "nodes/CameraNode.h"
#include "render/CubeMeshNode.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/SceneNode.h"
#include "shaders/Pass.h"
#include "timeline/ClipNode.h"
#include "timeline/MovieNode.h"

namespace {

// The cube's front and back faces, moved straight into clip space onto `rect` (x0, y0, x1, y1);
// its side faces have no area there.
const char* const kRectVertex = R"(:name "rect-vertex"
:input vec3 aPosition
:param vec4 rect
SHADER {
  gl_Position = vec4(mix(rect.xy, rect.zw, aPosition.xy * 0.5 + 0.5), 0.0, 1.0);
}
)";

const char* const kFragmentHead = R"(:name "rect-fragment"
:output vec4 GBufferTargetA
:param float level
:global sampler2D gSecondaryTexture
SHADER {
  GBufferTargetA = )";

const Vec4 kWhole{-1, -1, 1, 1};
const Vec4 kLeftHalf{-1, -1, 0, 1};
const Vec4 kCentre{-0.25f, -0.25f, 0.25f, 0.25f};
const Vec4 kLeftOfCentre{-0.5f, -0.25f, -0.25f, 0.25f};

// A scene that draws one rectangle, no shadow and no depth test, with `colour` as the fragment's
// GLSL expression.
// Its "level" parameter holds a Scene Time node, so the expression can read the scene's time.
struct RectScene {
    RectScene(const Vec4& rect, const std::string& colour) {
        vertex = MakeStub(kRectVertex);
        fragment = MakeStub(kFragmentHead + colour + ";\n}\n");
        EXPECT_TRUE(ConnectParam(*vertex, "rect", MakeValueNode<ValueType::Vec4>(rect)));
        EXPECT_TRUE(ConnectParam(*fragment, "level", time));
        pass->GetVertexShaderSlot().Connect(vertex);
        pass->GetFragmentShaderSlot().Connect(fragment);
        pass->GetFaceModeSlot().GetDefault()->SetValue(0.5f);  // no culling
        pass->GetBlendingSlot().GetDefault()->SetValue(1.0f);  // no blending
        pass->SetDepthTest(false);
        material->SolidPass().Connect(pass);
        auto cube = Create<CubeMeshNode>("Cube");
        for (auto* size : {&cube->SizeX(), &cube->SizeY(), &cube->SizeZ()}) {
            size->GetDefault()->SetValue(1.0f);
        }
        drawable->Mesh().Connect(cube);
        drawable->MaterialSlot().Connect(material);
        scene->Drawables().Connect(drawable);
        scene->Camera().Connect(Create<CameraNode>("Camera"));
    }

    std::shared_ptr<StubNode> vertex;
    std::shared_ptr<StubNode> fragment;
    std::shared_ptr<SceneTimeNode> time = std::make_shared<SceneTimeNode>();
    std::shared_ptr<Pass> pass = Create<Pass>("Pass");
    std::shared_ptr<Material> material = Create<Material>("Material");
    std::shared_ptr<Drawable> drawable = Create<Drawable>("Drawable");
    std::shared_ptr<SceneNode> scene = Create<SceneNode>("Scene");
};

// A clip from 0 to 4 on track 0 that prepares nothing, changed by the calls made on it.
struct ClipSetup {
    float start = 0;
    float length = 4;
    float track = 0;
    float clear = 0;  // colour and depth
    float copy = 0;
    float square = 0;
    float afterPostprocess = 0;

    ClipSetup& Window(float from, float beats) {
        start = from;
        length = beats;
        return *this;
    }
    ClipSetup& OnTrack(float value) {
        track = value;
        return *this;
    }
    ClipSetup& Clears() {
        clear = 1;
        return *this;
    }
    ClipSetup& Copies() {
        copy = 1;
        return *this;
    }
    ClipSetup& ToSquare(float value) {
        square = value;
        return *this;
    }
    ClipSetup& AfterPostprocess() {
        afterPostprocess = 1;
        return *this;
    }
};

std::shared_ptr<ClipNode> MakeClip(const std::shared_ptr<SceneNode>& scene,
                                   const ClipSetup& setup) {
    auto clip = Create<ClipNode>("Clip");
    if (scene != nullptr) {
        clip->Scene().Connect(scene);
    }
    clip->StartTime().GetDefault()->SetValue(setup.start);
    clip->ClipLength().GetDefault()->SetValue(setup.length);
    clip->Track().GetDefault()->SetValue(setup.track);
    clip->ClearColorBuffer().GetDefault()->SetValue(setup.clear);
    clip->ClearDepthBuffer().GetDefault()->SetValue(setup.clear);
    clip->CopyToSecondaryBuffer().GetDefault()->SetValue(setup.copy);
    clip->TargetSquareBuffer().GetDefault()->SetValue(setup.square);
    clip->AfterPostprocess().GetDefault()->SetValue(setup.afterPostprocess);
    return clip;
}

constexpr uint32_t kMarker = 0x123456;
const std::vector<uint8_t> kBlack = {0, 0, 0, 255};
const std::vector<uint8_t> kGreen = {0, 255, 0, 255};
const std::vector<uint8_t> kBlue = {0, 0, 255, 255};

class MovieRender : public MovieTest {
protected:
    std::shared_ptr<MovieNode> movie = Create<MovieNode>("Movie");

    void Add(const std::shared_ptr<ClipNode>& clip) { ASSERT_TRUE(movie->Clips().Connect(clip)); }

    // The pixel at a fraction of the screen's width and height.
    std::vector<uint8_t> ScreenAt(float x, float y) {
        return Pixel(0, static_cast<int>(x * kScreenWidth), static_cast<int>(y * kScreenHeight));
    }
    std::vector<uint8_t> MainAt(float x, float y) {
        return Pixel(Targets().MainFramebuffer(), static_cast<int>(x * kScreenWidth),
                     static_cast<int>(y * kScreenHeight));
    }
};

TEST_F(MovieRender, ATimeOutsideEveryClipGivesABlackScreen) {
    RectScene white(kWhole, "vec4(1.0)");
    Add(MakeClip(white.scene, ClipSetup().Window(0, 4)));
    Add(MakeClip(white.scene, ClipSetup().Window(4, 4)));
    for (float time : {8.0f, -0.5f, 100.0f}) {
        Fill(0, kMarker);
        movie->GetValues().gDirectToScreen = 0.7f;
        movie->Render(Targets(), time);
        const std::vector<uint8_t> screen = ReadScreen();
        size_t notBlack = 0;
        for (size_t i = 0; i < screen.size(); i += 4) {
            notBlack += (screen[i] | screen[i + 1] | screen[i + 2]) != 0 ? 1 : 0;
        }
        EXPECT_EQ(notBlack, 0u) << time;
        EXPECT_EQ(movie->GetValues().gDirectToScreen, 0.0f);
    }
    // Inside a clip the same movie draws.
    movie->Render(Targets(), 4.0f);
    EXPECT_NE(ScreenAt(0.5f, 0.5f), kBlack);
}

TEST_F(MovieRender, AMovieWithoutClipsGivesABlackScreen) {
    Fill(0, kMarker);
    movie->Render(Targets(), 0.0f);
    EXPECT_EQ(ScreenAt(0.5f, 0.5f), kBlack);
    EXPECT_EQ(movie->GetLength(), 0.0f);
}

// Track 0 paints the left half red; the clip on track 1 copies the main target to the secondary
// one and then draws, over the whole main target, what it reads there with red turned to blue.
// Without the copy it would read the secondary target's earlier colour.
TEST_F(MovieRender, TheCopyReachesAStubThatSamplesTheSecondaryTexture) {
    RectScene paint(kLeftHalf, "vec4(1.0, 0.0, 0.0, 1.0)");
    RectScene reader(kWhole, "texelFetch(gSecondaryTexture, ivec2(gl_FragCoord.xy), 0).gbra");
    Add(MakeClip(paint.scene, ClipSetup().Clears()));
    Add(MakeClip(reader.scene, ClipSetup().OnTrack(1).Copies()));
    Fill(Targets().SecondaryFramebuffer(), kMarker);
    movie->Render(Targets(), 1.0f);
    EXPECT_EQ(MainAt(0.25f, 0.5f), kBlue);
    EXPECT_EQ(MainAt(0.75f, 0.5f), kBlack);
}

// ┌ track 0: grey over the whole main target ─────────── post-processing ┐
// └ track 1: "After postprocess", a green square ──> straight to the screen, over the composite
TEST_F(MovieRender, AfterPostprocessRunsPostProcessingOnceBeforeTheLaterTrack) {
    RectScene grey(kWhole, "vec4(0.3, 0.3, 0.3, 1.0)");
    RectScene green(kCentre, "vec4(0.0, 1.0, 0.0, 1.0)");
    Add(MakeClip(grey.scene, ClipSetup().Clears()));
    movie->Render(Targets(), 1.0f);
    const std::vector<uint8_t> composited = ScreenAt(0.1f, 0.1f);
    ASSERT_NE(composited, kBlack);
    ASSERT_NE(composited, kGreen);

    Add(MakeClip(green.scene, ClipSetup().OnTrack(1).AfterPostprocess()));
    Fill(0, kMarker);
    const int resolveAndHalvings = 1 + PostProcessor::HalvingCount(kScreenWidth);
    GLCallCounter<__glewBlitFramebuffer> blits;
    movie->Render(Targets(), 1.0f);
    EXPECT_EQ(blits.Count(), resolveAndHalvings) << "post-processing ran more than once";
    EXPECT_EQ(ScreenAt(0.5f, 0.5f), kGreen) << "post-processing ran after the track-1 clip";
    EXPECT_EQ(ScreenAt(0.1f, 0.1f), composited);
    EXPECT_EQ(movie->GetValues().gDirectToScreen, 1.0f);
}

// A second "After postprocess" clip draws onto the screen too; post-processing again would
// composite over what the first one drew.
TEST_F(MovieRender, TwoAfterPostprocessClipsShareOnePostProcessing) {
    RectScene grey(kWhole, "vec4(0.3, 0.3, 0.3, 1.0)");
    RectScene green(kCentre, "vec4(0.0, 1.0, 0.0, 1.0)");
    RectScene blue(kLeftOfCentre, "vec4(0.0, 0.0, 1.0, 1.0)");
    Add(MakeClip(grey.scene, ClipSetup().Clears()));
    Add(MakeClip(green.scene, ClipSetup().OnTrack(1).AfterPostprocess()));
    Add(MakeClip(blue.scene, ClipSetup().OnTrack(2).AfterPostprocess()));
    GLCallCounter<__glewBlitFramebuffer> blits;
    movie->Render(Targets(), 1.0f);
    EXPECT_EQ(blits.Count(), 1 + PostProcessor::HalvingCount(kScreenWidth));
    EXPECT_EQ(ScreenAt(0.5f, 0.5f), kGreen);
    EXPECT_EQ(ScreenAt(0.3f, 0.5f), kBlue);
}

// A scene on a clip that clears the square target draws there, even with the flag at exactly
// one half; the main target keeps its colour.
TEST_F(MovieRender, TheSquareFlagRoutesTheSceneWhereTheClipCleared) {
    RectScene green(kWhole, "vec4(0.0, 1.0, 0.0, 1.0)");
    Add(MakeClip(green.scene, ClipSetup().Clears().ToSquare(0.5f)));
    Fill(Targets().MainFramebuffer(), kMarker);
    movie->Render(Targets(), 1.0f);
    EXPECT_EQ(Pixel(Targets().SquareFramebuffer(), 512, 512), kGreen);
    EXPECT_EQ(MainAt(0.5f, 0.5f), Bytes(kMarker));
}

// The scene time is the time since the clip's start; its Scene Time nodes receive it.
TEST_F(MovieRender, TheSceneRunsInClipTime) {
    RectScene level(kWhole, "vec4(level, 0.0, 0.0, 1.0)");
    Add(MakeClip(level.scene, ClipSetup().Window(5, 4).Clears()));
    movie->Render(Targets(), 5.75f);
    EXPECT_EQ(*level.time->GetValue(), 0.75f);
    EXPECT_TRUE(NearPixels(MainAt(0.5f, 0.5f), {191, 0, 0, 255}));
}

}  // namespace
