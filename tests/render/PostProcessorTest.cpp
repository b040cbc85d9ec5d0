#include "render/PostProcessor.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "GLTestContext.h"
#include "PngFile.h"
#include "graph/Evaluate.h"
#include "math/Matrix.h"
#include "render/RenderTargets.h"
#include "shaders/GlobalValues.h"
#include "shaders/LibraryStubs.h"
#include "shaders/Pass.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"

namespace {

constexpr int kScreen = GLTestContext::kWidth;  // the window is square
static_assert(GLTestContext::kWidth == GLTestContext::kHeight);

const char* const kDepthOfFieldStub = LibraryStub::kDepthOfField;

// The texts of the repository's stub files, by name.
const std::map<std::string, std::string>& LibraryTexts() {
    static const std::map<std::string, std::string> texts = [] {
        StubLibrary scanned;
        ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", scanned);
        std::map<std::string, std::string> result;
        for (const auto& [name, stub] : scanned.GetStubs()) {
            result[name] = *stub->GetSourceSlot().Get();
        }
        return result;
    }();
    return texts;
}

// Writes to every sample of the bound framebuffer: black in sample 0, white in the others. A
// pass that resolves only one sample sees black.
const char* const kSampleZeroBlackFragment = R"(#version 430
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = gl_SampleID == 0 ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0); }
)";

// The player's library (or all of it but one stub), a post-processor made from it, and render
// targets of a chosen size. The screen is the test window's 64 x 64 framebuffer; targets wider
// or taller than it show their lower-left corner there.
class PostProcessorTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(LibraryTexts().empty());
    }

    void TearDown() override {
        post.reset();
        targets.reset();
        library.reset();
    }

    void MakeLibrary(const std::string& without = "") {
        post.reset();
        library.reset();
        library = std::make_unique<StubLibrary>();
        for (const auto& [name, text] : LibraryTexts()) {
            if (name != without) {
                library->AddStub(name, text);
            }
        }
    }

    void Make(int width, int height, const std::string& without = "") {
        MakeLibrary(without);
        post = std::make_unique<PostProcessor>();
        MakeTargets(width, height);
    }

    void MakeTargets(int width, int height) {
        targets.reset();
        targets = std::make_unique<RenderTargets>(
            Vec2{static_cast<float>(width), static_cast<float>(height)});
    }

    // A frame's values as the scene leaves them: the main target bound last.
    GlobalValues MainBound() {
        GlobalValues values;
        targets->BindMain(values);
        return values;
    }

    // Every sample of a rectangle of the main target.
    void FillMain(int x, int y, int w, int h, const Vec4& color, float depth) {
        gl().BindFrameBuffer(targets->MainFramebuffer());
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClearBufferfv(GL_COLOR, 0, &color.x);
        glClearBufferfv(GL_DEPTH, 0, &depth);
        glDisable(GL_SCISSOR_TEST);
    }

    std::vector<uint8_t> ReadScreen() {
        gl().BindFrameBuffer(0);
        return ReadPixels(0, 0, kScreen, kScreen);
    }

    static int Red(const std::vector<uint8_t>& screen, int x, int y) {
        return screen[4 * static_cast<size_t>(y * kScreen + x)];
    }

    // The screen cleared to a colour the post-processor never writes.
    void MarkScreen() {
        gl().BindFrameBuffer(0);
        gl().SetViewport(0, 0, kScreen, kScreen, 0, 1);
        gl().Clear(true, true, 0x123456);
    }

    std::unique_ptr<StubLibrary> library;
    std::unique_ptr<PostProcessor> post;
    std::unique_ptr<RenderTargets> targets;
};

TEST(PostProcessorHalvings, HalvingCountFollowsTheWidth) {
    const struct {
        float width;
        int32_t halvings;
    } cases[] = {
        {1920, 3},
        {1024, 2},
        {1023, 2},
        {512, 1},
        {257, 1},
        {256, 0},
        {64, 0},
        {0, 0},
        {-5, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 30},
        {1e30f, 30},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(PostProcessor::HalvingCount(test.width), test.halvings) << test.width;
    }
}

// The blur chain halves the resolved picture n times and publishes the size of what is left
// relative to the full one. A frame swaps the ping-pong pair n + 3 times: the resolve, the n
// halvings and the two blur steps, each blit and each blur draw followed by one swap.
TEST_F(PostProcessorTest, TheBlurredCopyEndsAtMost256PixelsWide) {
    const struct {
        int width, height, halvings;
        Vec2 relative;
    } cases[] = {
        {256, 64, 0, Vec2{1, 1}},
        {1024, 64, 2, Vec2{0.25f, 0.25f}},
        {1920, 1080, 3, Vec2{0.125f, 0.125f}},  // 240 x 135
        {300, 99, 1, Vec2{150.0f / 300, 49.0f / 99}},
    };
    MakeLibrary();
    post = std::make_unique<PostProcessor>();
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height));
        MakeTargets(test.width, test.height);
        ASSERT_EQ(PostProcessor::HalvingCount(static_cast<float>(test.width)), test.halvings);
        GlobalValues values = MainBound();
        const int before = targets->GetPingPongIndex();
        GLCallCounter<__glewBlitFramebuffer> blits;
        GLCallCounter<__glewDrawElementsInstanced> draws;
        post->PostProcess(*targets, values);
        EXPECT_EQ(blits.Count(), test.halvings + 1);
        EXPECT_EQ(draws.Count(), 3);  // two blur steps and the composite
        EXPECT_EQ(targets->GetPingPongIndex(), (before + test.halvings + 3) % 2);
        EXPECT_EQ(values.gPPGaussRelativeSize.x, test.relative.x);
        EXPECT_EQ(values.gPPGaussRelativeSize.y, test.relative.y);
        EXPECT_EQ(values.gPPGaussPixelSize.x, 1.0f / static_cast<float>(test.width));
        EXPECT_EQ(values.gPPGaussPixelSize.y, 1.0f / static_cast<float>(test.height));
        EXPECT_EQ(values.gPPGauss, targets->OtherPingPongTexture());
        EXPECT_EQ(values.gGBufferSourceA, targets->MainColor());
    }
}

// The passes are made as their table says: the shadow pass tests depth, culls back faces and
// blends by alpha; the full-screen passes leave depth, culling and blending off.
TEST_F(PostProcessorTest, PassesHaveTheirRenderStates) {
    Make(kScreen, kScreen);
    const std::shared_ptr<Pass>& shadow = post->GetShadowPass();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(*shadow->GetFaceModeSlot().Get(), 1.0f);
    EXPECT_EQ(*shadow->GetBlendingSlot().Get(), 0.0f);
    EXPECT_TRUE(shadow->GetRenderState().depthTest);
    EXPECT_FALSE(shadow->HasProgram());  // compiled when a solid material first draws
    Evaluate(shadow);
    EXPECT_TRUE(shadow->HasProgram());

    gl().ApplyRenderState(RenderState{true, CullMode::Front, BlendMode::Additive});
    GlobalValues values = MainBound();
    post->PostProcess(*targets, values);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// A sound library: making the post-processor and post-processing a frame, with or without
// depth of field, logs nothing at Warning or Error.
TEST_F(PostProcessorTest, ASoundLibraryGivesNoWarningOrError) {
    LogCapture log;
    Make(300, 99);
    for (const float depthOfField : {0.0f, 1.0f}) {
        GlobalValues values = MainBound();
        values.gPPDofEnabled = depthOfField;
        values.gProjection = Perspective(1.0f, 100.0f, 1.0f, 300.0f / 99.0f);
        post->PostProcess(*targets, values);
    }
    Evaluate(post->GetShadowPass());
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
}

// A small, very bright spot in the main target blooms into its neighbours on the screen, evenly
// in every direction; without the blur chain its neighbours stay black.
TEST_F(PostProcessorTest, ABrightPixelBloomsIntoItsNeighbours) {
    const auto render = [&](const std::string& without) {
        Make(512, 64, without);  // one halving: the blur runs at 256 x 32
        FillMain(0, 0, 512, 64, Vec4{0, 0, 0, 1}, 1.0f);
        FillMain(30, 30, 4, 4, Vec4{40, 40, 40, 1}, 1.0f);  // pixels 30..33
        GlobalValues values = MainBound();
        post->PostProcess(*targets, values);
        return ReadScreen();
    };
    const std::vector<uint8_t> screen = render("");
    EXPECT_TRUE(SaveFrame("postprocess_bloom", kScreen, kScreen, screen));
    EXPECT_GT(Red(screen, 31, 31), 240);  // white, but for the vignette near the left edge
    for (int k = 2; k <= 6; k += 2) {
        SCOPED_TRACE(k);
        EXPECT_GT(Red(screen, 29 - k, 31), 10);
        EXPECT_NEAR(Red(screen, 29 - k, 31), Red(screen, 34 + k, 31), 3);
        EXPECT_NEAR(Red(screen, 31, 29 - k), Red(screen, 31, 34 + k), 3);
        EXPECT_LT(Red(screen, 29 - k, 31), Red(screen, 31 - k, 31) + (k == 2 ? 256 : 0));
    }
    EXPECT_EQ(Red(screen, 2, 60), 0);

    const std::vector<uint8_t> unblurred = render(LibraryStub::kBlurVertical);
    EXPECT_GT(Red(unblurred, 31, 31), 240);
    EXPECT_EQ(Red(unblurred, 25, 31), 0);
}

// Columns alternately black and white; the left half lies at the focus distance, the right half
// four times as far. With depth of field the right half blurs to grey on the screen and the left
// half stays sharp; without it both stay sharp. The image is 540 lines high, so blur radii are
// half their 1080-line size; the screen shows its lowest 64 lines.
TEST_F(PostProcessorTest, DepthOfFieldBlursWhatIsOutOfFocus) {
    constexpr int kWidth = kScreen, kHeight = 540;
    Make(kWidth, kHeight);
    const Matrix projection = Perspective(1.0471976f, 1000.0f, 1.0f, float(kWidth) / kHeight);
    const auto depthAt = [&](float distance) {
        const float ndc = (projection.At(2, 2) * -distance + projection.At(2, 3)) / distance;
        return ndc * 0.5f + 0.5f;
    };
    const auto render = [&](float enabled) {
        for (int x = 0; x < kWidth; ++x) {
            const float grey = static_cast<float>(x % 2);
            FillMain(x, 0, 1, kHeight, Vec4{grey, grey, grey, 1},
                     depthAt(x < kWidth / 2 ? 10.0f : 40.0f));
        }
        GlobalValues values = MainBound();
        values.gProjection = projection;
        values.gPPDofEnabled = enabled;
        values.gPPDofFocusDistance = 10.0f;
        values.gPPDofBlur = 24.0f;
        post->PostProcess(*targets, values);
        return ReadScreen();
    };
    // The mean difference between neighbouring columns over a band of the picture.
    const auto contrast = [&](const std::vector<uint8_t>& screen, int from, int to) {
        float sum = 0;
        int count = 0;
        for (int y = 16; y < 48; ++y) {
            for (int x = from; x < to; ++x) {
                sum += static_cast<float>(std::abs(Red(screen, x + 1, y) - Red(screen, x, y)));
                ++count;
            }
        }
        return sum / static_cast<float>(count);
    };
    const std::vector<uint8_t> blurred = render(1.0f);
    const std::vector<uint8_t> sharp = render(0.0f);
    EXPECT_TRUE(SaveFrame("postprocess_depth_of_field", kScreen, kScreen, blurred));
    const float sharpLeft = contrast(sharp, 4, 24), sharpRight = contrast(sharp, 40, 60);
    EXPECT_GT(sharpLeft, 100.0f);
    EXPECT_GT(sharpRight, 100.0f);
    EXPECT_NEAR(contrast(blurred, 4, 24), sharpLeft, 2.0f);
    EXPECT_LT(contrast(blurred, 40, 60), sharpRight / 4);
}

// Post-processing resolves every sample of the main target, whatever count the last bind of the
// frame published: a scene drawn last into the square target leaves the shadow bind's 1 there.
TEST_F(PostProcessorTest, ThePicturesResolveAllTheirSamples) {
    if (gl().GetSampleCount() < 2) {
        GTEST_SKIP() << "the driver gives one sample per pixel";
    }
    Make(kScreen, kScreen);
    const auto program =
        gl().CreateShaderFromSource(kFullScreenTriangleVertex, kSampleZeroBlackFragment);
    ASSERT_NE(program, nullptr);
    GlobalValues shadowBound;
    targets->BindShadow(shadowBound);
    ASSERT_EQ(shadowBound.gGBufferSampleCount, 1.0f);
    const float samples = static_cast<float>(gl().GetSampleCount());
    for (const float depthOfField : {0.0f, 1.0f}) {
        SCOPED_TRACE(depthOfField > 0 ? "depth of field" : "resolved");
        std::vector<std::vector<uint8_t>> screens;
        for (const float published : {samples, shadowBound.gGBufferSampleCount}) {
            GlobalValues values = MainBound();
            gl().ApplyRenderState(RenderState{false, CullMode::None, BlendMode::None});
            gl().UseProgram(*program, nullptr);
            gl().Draw(0, 3, PrimitiveType::Triangles, 1);
            values.gGBufferSampleCount = published;
            values.gPPDofEnabled = depthOfField;
            values.gPPDofBlur = 0.0f;  // everything in focus: the resolved picture
            values.gProjection = Perspective(1.0f, 100.0f, 1.0f, 1.0f);
            post->PostProcess(*targets, values);
            EXPECT_EQ(values.gGBufferSampleCount, samples);
            screens.push_back(ReadScreen());
        }
        EXPECT_GT(Red(screens[0], 32, 32), 150);  // white in all samples but one, tone-mapped
        EXPECT_PRED2(NearPixels, screens[1], screens[0]);
    }
}

// A library without one of the stubs: the passes that need it have no program and are skipped,
// with one line naming the stub and the pass's own report when it is evaluated; nothing
// crashes. Depth of field is asked for in every frame below. Without its program the frame is
// shown as if it had not been: the picture is resolved for the blur and composited.
TEST_F(PostProcessorTest, AMissingStubSkipsThePassesThatNeedIt) {
    const char* const vertexMissing = "[ShaderBuilder::FromStubs():9]: vertex stub is nullptr";
    const char* const fragmentMissing = "[ShaderBuilder::FromStubs():13]: fragment stub is nullptr";
    struct Case {
        const char* missing;
        const char* report;  // what the passes say when they are evaluated
        int reports;         // full-screen passes lacking the stub, evaluated at construction
        int blits, draws;    // in a frame with depth of field asked for, 512 pixels wide
        bool composited;
        int shadowReports;  // when the shadow pass is evaluated
    };
    const Case cases[] = {
        {"", nullptr, 0, 2, 4, true, 0},
        {LibraryStub::kFullScreen, vertexMissing, 5, 1, 0, false, 0},
        {LibraryStub::kBlurFirst, fragmentMissing, 1, 1, 2, true, 0},
        {LibraryStub::kBlurHorizontal, fragmentMissing, 1, 1, 2, true, 0},
        {LibraryStub::kBlurVertical, fragmentMissing, 1, 1, 2, true, 0},
        {LibraryStub::kComposite, fragmentMissing, 1, 2, 3, false, 0},
        {kDepthOfFieldStub, fragmentMissing, 1, 2, 3, true, 0},
        {LibraryStub::kShadowVertex, vertexMissing, 0, 2, 4, true, 1},
        {LibraryStub::kShadowFragment, fragmentMissing, 0, 2, 4, true, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(*test.missing ? test.missing : "nothing missing");
        LogCapture log;
        Make(512, 64, test.missing);
        const size_t named = *test.missing ? 1 : 0;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "The stub library holds no \"" +
                                                           std::string(test.missing) + "\" stub"),
                  named)
            << log.Dump();
        if (test.report != nullptr) {
            EXPECT_EQ(log.CountContaining(LogLevel::Error, test.report),
                      static_cast<size_t>(test.reports))
                << log.Dump();
        }
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), named + test.reports)
            << log.Dump();

        MarkScreen();
        GLCallCounter<__glewBlitFramebuffer> blits;
        GLCallCounter<__glewDrawElementsInstanced> draws;
        for (int frame = 0; frame < 2; ++frame) {
            GlobalValues values = MainBound();
            values.gPPDofEnabled = 1.0f;
            values.gProjection = Perspective(1.0f, 100.0f, 1.0f, 8.0f);
            post->PostProcess(*targets, values);
        }
        EXPECT_EQ(blits.Count(), 2 * test.blits);
        EXPECT_EQ(draws.Count(), 2 * test.draws);
        const std::vector<uint8_t> screen = ReadScreen();
        const bool marked = screen[0] == 0x12 && screen[1] == 0x34 && screen[2] == 0x56;
        EXPECT_EQ(marked, !test.composited);

        Evaluate(post->GetShadowPass());
        Evaluate(post->GetShadowPass());
        EXPECT_EQ(post->GetShadowPass()->HasProgram(), test.shadowReports == 0);
        // Each pass told once, at construction or at its first evaluation; frames add nothing.
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning),
                  named + test.reports + test.shadowReports)
            << log.Dump();
    }
}

// Without the depth-of-field program a frame that asks for depth of field looks like one that
// does not.
TEST_F(PostProcessorTest, WithoutItsProgramDepthOfFieldIsLeftOut) {
    Make(kScreen, kScreen, kDepthOfFieldStub);
    FillMain(0, 0, kScreen, kScreen, Vec4{0.1f, 0.2f, 0.3f, 1}, 0.5f);
    FillMain(10, 20, 8, 8, Vec4{5, 2, 1, 1}, 0.5f);
    std::vector<std::vector<uint8_t>> screens;
    for (const float depthOfField : {0.0f, 1.0f}) {
        MarkScreen();
        GlobalValues values = MainBound();
        values.gPPDofEnabled = depthOfField;
        post->PostProcess(*targets, values);
        EXPECT_EQ(values.gGBufferSourceA, targets->MainColor());
        screens.push_back(ReadScreen());
    }
    EXPECT_NE(Red(screens[0], 12, 22), 0x12);
    EXPECT_PRED2(NearPixels, screens[1], screens[0]);
}

// Destroying the post-processor gives the quad back to the cache; the shadow pass lives on in
// whatever still holds it.
TEST_F(PostProcessorTest, DestroyingGivesTheQuadBack) {
    MakeLibrary();
    const size_t meshes = cache().GetMeshCount();
    post = std::make_unique<PostProcessor>();
    EXPECT_EQ(cache().GetMeshCount(), meshes + 1);
    EXPECT_EQ(PostProcessor::TryGet(), post.get());
    std::shared_ptr<Pass> shadow = post->GetShadowPass();
    post.reset();
    EXPECT_EQ(cache().GetMeshCount(), meshes);
    EXPECT_EQ(PostProcessor::TryGet(), nullptr);
    Evaluate(shadow);
    EXPECT_TRUE(shadow->HasProgram());
}

}  // namespace
