// How a clip prepares the frame buffers before its scene draws: the copy of the main target to
// the secondary one, and the clear of the target it picks. These clips have no scene, which must
// not keep them from copying and clearing.
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "MovieFixture.h"
#include "NodeFactory.h"
#include "shaders/GlobalValues.h"
#include "timeline/ClipNode.h"

namespace {

// Distinct colours each target holds before the clip, so that a copy or clear shows.
constexpr uint32_t kMain = 0x406080;
constexpr uint32_t kSecondary = 0x20A040;
constexpr uint32_t kSquare = 0xC08020;
constexpr uint32_t kScreen = 0x102030;
constexpr uint32_t kBlack = 0x000000;

struct ClipFlags {
    float copy = 0;
    float clearColor = 0;
    float clearDepth = 0;
    float square = 0;
};

struct PrepareCase {
    const char* what;
    ClipFlags flags;
    float directToScreen;
    // The colours afterwards.
    uint32_t main;
    uint32_t secondary;
    uint32_t square;
    uint32_t screen;
    float directToSquare;  // gDirectToSquare afterwards; it starts at 0.7
};

class ClipRender : public MovieTest {
protected:
    void FillAll() {
        Fill(Targets().MainFramebuffer(), kMain);
        Fill(Targets().SecondaryFramebuffer(), kSecondary);
        gl().BindFrameBuffer(Targets().SquareFramebuffer());
        gl().SetViewport(0, 0, RenderTargets::kSquareSize, RenderTargets::kSquareSize, 0, 1);
        gl().Clear(true, true, kSquare);
        Fill(0, kScreen);
    }

    static std::shared_ptr<ClipNode> MakeClip(const ClipFlags& flags) {
        auto clip = Create<ClipNode>("Clip");
        clip->CopyToSecondaryBuffer().GetDefault()->SetValue(flags.copy);
        clip->ClearColorBuffer().GetDefault()->SetValue(flags.clearColor);
        clip->ClearDepthBuffer().GetDefault()->SetValue(flags.clearDepth);
        clip->TargetSquareBuffer().GetDefault()->SetValue(flags.square);
        return clip;
    }
};

TEST_F(ClipRender, ACopyAndAClearPrepareTheTargetTheFlagsName) {
    const PrepareCase cases[] = {
        {"nothing", {}, 0, kMain, kSecondary, kSquare, kScreen, 0.7f},
        {"copy", {1, 0, 0, 0}, 0, kMain, kMain, kSquare, kScreen, 0.7f},
        {"clear the main target", {0, 1, 0, 0}, 0, kBlack, kSecondary, kSquare, kScreen, 0},
        {"copy, then clear", {1, 1, 0, 0}, 0, kBlack, kMain, kSquare, kScreen, 0},
        {"clear the square target", {0, 1, 0, 1}, 0, kMain, kSecondary, kBlack, kScreen, 1},
        {"the flag is set at one half", {0, 1, 0, 0.5f}, 0, kMain, kSecondary, kBlack, kScreen, 1},
        {"clear the screen", {0, 1, 0, 0}, 1, kMain, kSecondary, kSquare, kBlack, 0},
        {"the square wins over the screen", {0, 1, 0, 1}, 1, kMain, kSecondary, kBlack, kScreen, 1},
        {"depth alone keeps the colour", {0, 0, 1, 0}, 0, kMain, kSecondary, kSquare, kScreen, 0},
    };
    const int last = kScreenWidth - 1;
    const int top = kScreenHeight - 1;
    for (const PrepareCase& c : cases) {
        SCOPED_TRACE(c.what);
        FillAll();
        GlobalValues values{};  // gRenderTargetSize (0, 0): the copy must not depend on it
        values.gDirectToScreen = c.directToScreen;
        values.gDirectToSquare = 0.7f;
        MakeClip(c.flags)->Render(Targets(), values, 0.0f);

        EXPECT_EQ(values.gDirectToSquare, c.directToSquare);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{last, top}}) {
            EXPECT_TRUE(NearPixels(Pixel(Targets().MainFramebuffer(), x, y), Bytes(c.main)));
            EXPECT_TRUE(
                NearPixels(Pixel(Targets().SecondaryFramebuffer(), x, y), Bytes(c.secondary)));
            EXPECT_TRUE(NearPixels(Pixel(0, x, y), Bytes(c.screen)));
        }
        const int squareLast = RenderTargets::kSquareSize - 1;
        EXPECT_TRUE(NearPixels(Pixel(Targets().SquareFramebuffer(), squareLast, squareLast),
                               Bytes(c.square)));
    }
}

// The square target's depth is a plain texture, so its clear can be read back.
TEST_F(ClipRender, ClearingDepthAloneClearsTheDepthOfTheChosenTarget) {
    struct Case {
        float clearDepth;
        float expected;
    } cases[] = {{1, 1.0f}, {0, 0.25f}};
    for (const Case& c : cases) {
        gl().BindFrameBuffer(Targets().SquareFramebuffer());
        const float marked = 0.25f;
        glClearBufferfv(GL_DEPTH, 0, &marked);
        GlobalValues values{};
        MakeClip({0, 0, c.clearDepth, 1})->Render(Targets(), values, 0.0f);
        gl().BindFrameBuffer(Targets().SquareFramebuffer());
        float depth = -1.0f;
        glReadPixels(7, 9, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(depth, c.expected) << c.clearDepth;
    }
}

// After the copy the main target is bound for drawing, and the cache knows it: a clear through
// the cache lands on the main target, not on the secondary one the blit bound last.
TEST_F(ClipRender, TheCopyLeavesTheMainTargetBound) {
    FillAll();
    GlobalValues values{};
    MakeClip({1, 0, 0, 0})->Render(Targets(), values, 0.0f);
    GLint drawn = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    EXPECT_EQ(static_cast<uint32_t>(drawn), Targets().MainFramebuffer());
    gl().Clear(true, false, 0xFFFFFF);
    EXPECT_TRUE(NearPixels(Pixel(Targets().MainFramebuffer(), 3, 3), Bytes(0xFFFFFF)));
    EXPECT_TRUE(NearPixels(Pixel(Targets().SecondaryFramebuffer(), 3, 3), Bytes(kMain)));
}

}  // namespace
