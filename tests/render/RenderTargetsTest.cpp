/*
 * Checks against a live GL context that RenderTargets makes, binds, resizes, swaps and frees its
 * framebuffers and textures. The expectations come from GL queries, from the texture cache's count
 * and from a counter on the framebuffer generation call, so the object's own getters are compared
 * with what the driver holds. The helpers at the top read that state back, and FrameBuffersOf
 * gives several tests the same ordered list of handles. Cache counts are compared with a baseline
 * taken before the object is made, since the cache is reached through the fixture and not owned by
 * the object under test.
 */
#include "render/RenderTargets.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "GLTestContext.h"
#include "gl/TextureResource.h"
#include "shaders/GlobalValues.h"

namespace {

// A screen whose size is not whole: the viewport takes the truncated pixels, the reciprocals the
// float size.
const Vec2 kScreen{96.7f, 40.2f};
// The fractions are dropped, not rounded: 96.7 gives 96, where rounding would give 97. The
// screen-sized textures are expected to have these whole sizes too.
constexpr int kScreenWidth = 96;
constexpr int kScreenHeight = 40;

// Reads a state that has a single value. The zero start means that a query GL rejects yields 0 and
// not an indeterminate number.
GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Gives x, y, width and height in GL's order, as a vector so that one comparison covers the whole
// box and a failure prints all four.
std::vector<GLint> Viewport() {
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    return {box[0], box[1], box[2], box[3]};
}

// Every framebuffer of the object, named for messages.
std::vector<std::pair<std::string, uint32_t>> FrameBuffersOf(const RenderTargets& targets) {
    // The order matters: CreateMakesEachTargetOnce takes the shadow framebuffer from index 4. The
    // last two entries follow the ping-pong index, so a swap between two calls exchanges their
    // handles.
    return {{"main", targets.MainFramebuffer()},
            {"auxiliary", targets.AuxiliaryFramebuffer()},
            {"secondary", targets.SecondaryFramebuffer()},
            {"square", targets.SquareFramebuffer()},
            {"shadow", targets.ShadowFramebuffer()},
            {"current ping-pong", targets.CurrentPingPongFramebuffer()},
            {"other ping-pong", targets.OtherPingPongFramebuffer()}};
}

// Returns the name of the texture at an attachment point, or 0 when nothing is attached there. The
// check that the main framebuffer has no second colour attachment relies on that 0.
GLuint Attached(uint32_t frameBuffer, GLenum attachment) {
    GLint name = 0;
    glGetNamedFramebufferAttachmentParameteriv(frameBuffer, attachment,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
}

using RenderTargetsTest = GLTest;

// What each bind writes, against a record whose every field a bind may touch holds a sentinel:
// an unset optional below means the bind leaves the sentinel.
TEST_F(RenderTargetsTest, EachBindPublishesItsTargetAndTextures) {
    RenderTargets targets(kScreen);
    // Only the address of this object matters. It is none of the targets' textures, so a field
    // that still points to it was not written by the bind.
    TextureResource sentinel;
    const float sentinelFloat = 123.0f;
    // Builds a new record for each case, so that a value published by one bind cannot satisfy the
    // check of the next.
    const auto sentinelValues = [&] {
        GlobalValues values;
        values.gRenderTargetSize = Vec2{5, 5};
        values.gRenderTargetSizeRecip = Vec2{5, 5};
        values.gDepthBufferSource = &sentinel;
        values.gGBufferSourceA = &sentinel;
        values.gGBufferSampleCount = sentinelFloat;
        values.gSecondaryTexture = &sentinel;
        values.gSkylightTextureSizeRecip = sentinelFloat;
        values.gSquareTexture1 = &sentinel;
        values.gSquareTexture2 = &sentinel;
        return values;
    };
    using Texture = std::optional<TextureResource*>;
    struct Case {
        const char* name;
        void (RenderTargets::*bind)(GlobalValues&);
        uint32_t frameBuffer;
        int width, height;
        Vec2 size, recip;
        // Each of these has three states: unset means the bind must leave the field alone, nullptr
        // means it must write null, and a pointer means it must write that texture.
        Texture depth, gBuffer, secondary, square1, square2;
        std::optional<float> sampleCount, skylightRecip;
    };
    const float samples = static_cast<float>(gl().GetSampleCount());
    TextureResource* const main = targets.MainColor();
    TextureResource* const depth = targets.MainDepth();
    TextureResource* const square1 = targets.SquareColor(0);
    TextureResource* const square2 = targets.SquareColor(1);
    // Computed from the float size, so 1 / 96.7 and not 1 / 96. The comparison below is exact.
    const Vec2 screenRecip{1.0f / kScreen.x, 1.0f / kScreen.y};
    // Empty braces leave an optional unset, while nullptr sets it to null, so the two must not be
    // interchanged. The main row expects null for the colour and depth textures it draws into; the
    // screen row expects those same two as sources. The 1 / 2048 in the main and shadow rows is
    // the reciprocal of the shadow map's side.
    const Case cases[] = {
        {"screen",
         &RenderTargets::BindScreen,
         0,
         kScreenWidth,
         kScreenHeight,
         kScreen,
         screenRecip,
         depth,
         main,
         {},
         square1,
         square2,
         {},
         {}},
        {"main", &RenderTargets::BindMain, targets.MainFramebuffer(), kScreenWidth, kScreenHeight,
         kScreen, screenRecip, nullptr, nullptr, targets.SecondaryColor(), square1, square2,
         samples, 1.0f / 2048},
        {"shadow", &RenderTargets::BindShadow, targets.ShadowFramebuffer(), 2048, 2048,
         Vec2{2048, 2048}, Vec2{1.0f / 2048, 1.0f / 2048}, nullptr, nullptr, nullptr, square1,
         square2, 1.0f, 1.0f / 2048},
        {"square",
         &RenderTargets::BindSquare,
         targets.SquareFramebuffer(),
         1024,
         1024,
         Vec2{1024, 1024},
         Vec2{1.0f / 1024, 1.0f / 1024},
         nullptr,
         nullptr,
         {},
         {},
         {},
         {},
         {}},
    };
    // The sample count expected of the main bind is the one in use. Were it also 8, the check
    // could not tell it from the count asked for, so the test stops here on such a driver.
    ASSERT_LT(samples, 8.0f) << "llvmpipe allows fewer samples than the 8 asked for";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GlobalValues values = sentinelValues();
        // Puts the framebuffer, the viewport and the depth range into a state that no case
        // expects. A bind that forgot to set one of them would otherwise pass on what the case
        // before it left behind.
        gl().BindFrameBuffer(targets.SecondaryFramebuffer());
        glViewport(1, 2, 3, 4);
        glDepthRange(0.25, 0.5);
        (targets.*test.bind)(values);

        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(test.frameBuffer));
        EXPECT_EQ(Viewport(), (std::vector<GLint>{0, 0, test.width, test.height}));
        float range[2] = {};
        glGetFloatv(GL_DEPTH_RANGE, range);
        EXPECT_TRUE(range[0] == 0.0f && range[1] == 1.0f);
        EXPECT_TRUE(values.gRenderTargetSize == test.size);
        EXPECT_TRUE(values.gRenderTargetSizeRecip == test.recip);
        const auto expectTexture = [&](const char* field, TextureResource* actual,
                                       const Texture& expected) {
            // Only an unset optional falls back to the sentinel; one that holds nullptr still
            // demands null.
            EXPECT_EQ(actual, expected.value_or(&sentinel)) << field;
        };
        expectTexture("gDepthBufferSource", values.gDepthBufferSource, test.depth);
        expectTexture("gGBufferSourceA", values.gGBufferSourceA, test.gBuffer);
        expectTexture("gSecondaryTexture", values.gSecondaryTexture, test.secondary);
        expectTexture("gSquareTexture1", values.gSquareTexture1, test.square1);
        expectTexture("gSquareTexture2", values.gSquareTexture2, test.square2);
        EXPECT_EQ(values.gGBufferSampleCount, test.sampleCount.value_or(sentinelFloat));
        EXPECT_EQ(values.gSkylightTextureSizeRecip, test.skylightRecip.value_or(sentinelFloat));
    }
}

// Every target has the attachments, sizes and sample counts of its role, and is complete.
TEST_F(RenderTargetsTest, EveryTargetIsCompleteWithItsAttachments) {
    // Opened before the targets are made, so that messages logged during construction are counted.
    LogCapture log;
    RenderTargets targets(kScreen);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
    for (const auto& [name, frameBuffer] : FrameBuffersOf(targets)) {
        // Checked apart from completeness because a status query on name 0 asks about the default
        // framebuffer, which can be complete although the target was never made.
        EXPECT_NE(frameBuffer, 0u) << name;
        EXPECT_EQ(glCheckNamedFramebufferStatus(frameBuffer, GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE))
            << name;
    }
    struct Expected {
        const char* name;
        TextureResource* texture;
        uint32_t frameBuffer;
        GLenum attachment;
        TextureFormat format;
        int width, height;
        bool multisample;
    };
    const auto half = TextureFormat::RGBA16F;
    const auto depth = TextureFormat::Depth32F;
    const int w = kScreenWidth, h = kScreenHeight;
    // Each row ties a texture to the framebuffer and the attachment point where it must hang. The
    // two square textures share one framebuffer, at colour attachments 0 and 1.
    const Expected textures[] = {
        {"main depth", targets.MainDepth(), targets.MainFramebuffer(), GL_DEPTH_ATTACHMENT, depth,
         w, h, true},
        {"main colour", targets.MainColor(), targets.MainFramebuffer(), GL_COLOR_ATTACHMENT0, half,
         w, h, true},
        {"auxiliary", targets.AuxiliaryColor(), targets.AuxiliaryFramebuffer(),
         GL_COLOR_ATTACHMENT0, half, w, h, true},
        {"secondary", targets.SecondaryColor(), targets.SecondaryFramebuffer(),
         GL_COLOR_ATTACHMENT0, half, w, h, false},
        {"square 0", targets.SquareColor(0), targets.SquareFramebuffer(), GL_COLOR_ATTACHMENT0,
         half, 1024, 1024, false},
        {"square 1", targets.SquareColor(1), targets.SquareFramebuffer(), GL_COLOR_ATTACHMENT1,
         half, 1024, 1024, false},
        {"shadow", targets.ShadowDepth(), targets.ShadowFramebuffer(), GL_DEPTH_ATTACHMENT, depth,
         2048, 2048, false},
        {"ping-pong", targets.OtherPingPongTexture(), targets.OtherPingPongFramebuffer(),
         GL_COLOR_ATTACHMENT0, half, w, h, false},
    };
    for (const Expected& test : textures) {
        SCOPED_TRACE(test.name);
        ASSERT_NE(test.texture, nullptr);
        EXPECT_EQ(test.texture->format, test.format);
        EXPECT_EQ(test.texture->width, test.width);
        EXPECT_EQ(test.texture->height, test.height);
        EXPECT_EQ(test.texture->multisample, test.multisample);
        EXPECT_EQ(test.texture->pixels, nullptr);
        EXPECT_EQ(Attached(test.frameBuffer, test.attachment), test.texture->name);
        GLint samples = 0;
        glGetTextureLevelParameteriv(test.texture->name, 0, GL_TEXTURE_SAMPLES, &samples);
        // GL reports 0 samples, not 1, for a texture that is not multisampled.
        EXPECT_EQ(samples, test.multisample ? gl().GetSampleCount() : 0);
    }
    // The valid indices are 0 and 1; the neighbours on both sides give null.
    EXPECT_EQ(targets.SquareColor(2), nullptr);
    EXPECT_EQ(targets.SquareColor(-1), nullptr);
    EXPECT_EQ(Attached(targets.MainFramebuffer(), GL_COLOR_ATTACHMENT1), 0u);

    // The shadow map is read through a comparing, linearly filtered sampler.
    GLint compare = 0, filter = 0;
    glGetTextureParameteriv(targets.ShadowDepth()->name, GL_TEXTURE_COMPARE_MODE, &compare);
    glGetTextureParameteriv(targets.ShadowDepth()->name, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(filter, GL_LINEAR);
}

// Create with the stored size makes nothing; a new size remakes every target but the shadow
// one, and gives the old ones back; the ping-pong index stays.
TEST_F(RenderTargetsTest, CreateMakesEachTargetOnce) {
    const size_t texturesBefore = cache().GetTextureCount();
    GLCallCounter<__glewGenFramebuffers> frameBuffers;
    RenderTargets targets(kScreen);
    // One call for each entry of FrameBuffersOf: five single targets and the ping-pong pair.
    EXPECT_EQ(frameBuffers.Count(), 7);
    EXPECT_EQ(cache().GetTextureCount(), texturesBefore + 10);

    const auto before = FrameBuffersOf(targets);
    TextureResource* const shadow = targets.ShadowDepth();
    targets.Create(kScreen);
    EXPECT_EQ(frameBuffers.Count(), 7);
    EXPECT_EQ(cache().GetTextureCount(), texturesBefore + 10);
    EXPECT_EQ(FrameBuffersOf(targets), before);

    // Moves the index to 1 before the resize, because an index reset to 0 could not be told from
    // one that was kept.
    targets.SwapPingPong();
    // From here the counter covers the resize alone, which must give 6: the seven framebuffers
    // less the shadow one.
    frameBuffers.Reset();
    LogCapture log;
    targets.Create(Vec2{64, 32});
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
    EXPECT_EQ(frameBuffers.Count(), 6);
    // The total is unchanged although new textures were made, which holds only if the replaced
    // ones left the cache.
    EXPECT_EQ(cache().GetTextureCount(), texturesBefore + 10);
    EXPECT_TRUE(targets.GetSize() == (Vec2{64, 32}));
    EXPECT_EQ(targets.ShadowDepth(), shadow);
    EXPECT_EQ(targets.ShadowFramebuffer(), before[4].second);
    EXPECT_EQ(targets.MainColor()->width, 64);
    EXPECT_EQ(targets.OtherPingPongTexture()->height, 32);
    // The square target is remade with the others, but its side does not depend on the screen
    // size.
    EXPECT_EQ(targets.SquareColor(0)->width, 1024);
    EXPECT_EQ(targets.GetPingPongIndex(), 1);
    for (const auto& [name, frameBuffer] : FrameBuffersOf(targets)) {
        EXPECT_EQ(glCheckNamedFramebufferStatus(frameBuffer, GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE))
            << name;
    }
}

// With a zero size, both the constructor and an explicit Create leave the object empty:
// framebuffer getters give 0, texture getters give null, and no line of any level is logged.
TEST_F(RenderTargetsTest, ZeroSizeOnAFreshObjectMakesNothing) {
    const size_t texturesBefore = cache().GetTextureCount();
    GLCallCounter<__glewGenFramebuffers> frameBuffers;
    LogCapture log;
    RenderTargets targets(Vec2{0, 0});
    targets.Create(Vec2{0, 0});
    EXPECT_EQ(frameBuffers.Count(), 0);
    EXPECT_EQ(cache().GetTextureCount(), texturesBefore);
    EXPECT_EQ(log.Lines().size(), 0u) << log.Dump();
    for (const auto& [name, frameBuffer] : FrameBuffersOf(targets)) {
        EXPECT_EQ(frameBuffer, 0u) << name;
    }
    EXPECT_EQ(targets.MainColor(), nullptr);
    EXPECT_EQ(targets.ShadowDepth(), nullptr);

    targets.Create(kScreen);  // the first real size makes everything, the shadow target too
    EXPECT_EQ(frameBuffers.Count(), 7);
    EXPECT_NE(targets.ShadowDepth(), nullptr);
}

// The texture handed out must belong to the framebuffer that is not current, so that a pass can
// draw into one half while it reads the other. A swap turns the half just drawn into the one to
// read, and two swaps restore the start.
TEST_F(RenderTargetsTest, PingPongSwapsThePair) {
    RenderTargets targets(kScreen);
    const uint32_t first = targets.CurrentPingPongFramebuffer();
    const uint32_t second = targets.OtherPingPongFramebuffer();
    ASSERT_NE(first, second);
    EXPECT_EQ(targets.GetPingPongIndex(), 0);
    EXPECT_EQ(Attached(second, GL_COLOR_ATTACHMENT0), targets.OtherPingPongTexture()->name);

    targets.SwapPingPong();
    EXPECT_EQ(targets.GetPingPongIndex(), 1);
    EXPECT_EQ(targets.CurrentPingPongFramebuffer(), second);
    EXPECT_EQ(targets.OtherPingPongFramebuffer(), first);
    EXPECT_EQ(Attached(first, GL_COLOR_ATTACHMENT0), targets.OtherPingPongTexture()->name);

    targets.SwapPingPong();
    EXPECT_EQ(targets.CurrentPingPongFramebuffer(), first);
    EXPECT_EQ(targets.OtherPingPongFramebuffer(), second);
}

// Destroying the object deletes its framebuffers and gives its textures back to the cache.
TEST_F(RenderTargetsTest, DestroyingGivesEverythingBack) {
    const size_t texturesBefore = cache().GetTextureCount();
    std::vector<std::pair<std::string, uint32_t>> frameBuffers;
    std::vector<GLuint> textures;
    {
        RenderTargets targets(kScreen);
        targets.Create(Vec2{32, 32});  // the first set goes here, the second at the end
        // Handles and names are copied out while the object lives, since the checks run after its
        // destruction. They cover the second set; for textures of the first set only the cache
        // count tells.
        frameBuffers = FrameBuffersOf(targets);
        textures = {targets.MainColor()->name, targets.ShadowDepth()->name,
                    targets.SquareColor(1)->name};
    }
    EXPECT_EQ(cache().GetTextureCount(), texturesBefore);
    for (const auto& [name, frameBuffer] : frameBuffers) {
        EXPECT_FALSE(glIsFramebuffer(frameBuffer)) << name;
    }
    for (GLuint texture : textures) {
        EXPECT_FALSE(glIsTexture(texture));
    }
    // GL falls back to framebuffer 0 when the bound one is deleted, so no deleted name may remain
    // bound.
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), 0);
}

}  // namespace
