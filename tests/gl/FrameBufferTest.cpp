/*
 * Builds framebuffers, clears them and blits between them through OpenGLAPI, then checks the
 * result against the driver's own state and the pixels read back. The wrapper may skip a bind it
 * believes is already in force, so several tests order their binds and blits to expose a wrongly
 * skipped one as a wrong colour. The bindings are state shared by all these calls: creating a
 * framebuffer leaves it bound, and later queries, clears and reads act on whatever is bound then.
 * Textures and framebuffers are plain names, deleted by hand at the end of each test.
 */
#include <vector>

#include "GLCallCounter.h"
#include "GLTestContext.h"

namespace {

GLint GetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A single-sample RGBA8 colour target of 8 x 8 pixels.
struct Target {
    GLuint texture = 0;
    GLuint frameBuffer = 0;

    // The arguments of CreateFrameBuffer are depth, first colour and second colour, with 0 for an
    // attachment that is absent. The new framebuffer stays bound afterwards.
    explicit Target(OpenGLAPI& gl) {
        texture = gl.CreateTexture(8, 8, TextureFormat::RGBA8, false, false, false);
        frameBuffer = gl.CreateFrameBuffer(0, texture, 0, false);
    }
    // There is no destructor to do this, so each target needs one call while the context is still
    // alive.
    void Release(OpenGLAPI& gl) const {
        gl.DeleteFrameBuffer(frameBuffer);
        gl.DeleteTexture(texture);
    }
};

// Binds through the wrapper rather than with a raw call, so it passes through the same bind cache
// that the tests examine, and it leaves this framebuffer bound for whatever follows.
std::vector<uint8_t> PixelOf(OpenGLAPI& gl, GLuint frameBuffer) {
    gl.BindFrameBuffer(frameBuffer);
    return ReadPixels(4, 4, 1, 1);
}

// Clear takes its colour as 0xRRGGBB, while the pixels come back as red, green, blue and alpha
// bytes: 0xFFFF00 reads as 255, 255, 0, 255.
const std::vector<uint8_t> kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255};

using FrameBufferTest = GLTest;

TEST_F(FrameBufferTest, AttachmentsSetTheDrawAndReadBuffers) {
    const GLuint color0 = gl().CreateTexture(8, 8, TextureFormat::RGBA8, false, false, false);
    const GLuint color1 = gl().CreateTexture(8, 8, TextureFormat::RGBA16F, false, false, false);
    const GLuint depth = gl().CreateTexture(8, 8, TextureFormat::Depth32F, false, false, false);
    LogCapture log;

    const GLuint both = gl().CreateFrameBuffer(depth, color0, color1, false);
    // Draw and read buffers belong to the bound framebuffer, so the queries below rely on creation
    // having left this one bound.
    EXPECT_EQ(GetInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(both));
    EXPECT_EQ(GetInteger(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(GetInteger(GL_DRAW_BUFFER1), GL_COLOR_ATTACHMENT1);
    EXPECT_EQ(GetInteger(GL_READ_BUFFER), GL_COLOR_ATTACHMENT0);

    const GLuint first = gl().CreateFrameBuffer(depth, color0, 0, false);
    EXPECT_EQ(GetInteger(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(GetInteger(GL_DRAW_BUFFER1), GL_NONE);

    // A second colour texture alone is ignored.
    const GLuint secondOnly = gl().CreateFrameBuffer(depth, 0, color1, false);
    // Starts at -1 because GL_NONE is 0: a query that failed and wrote nothing must not pass for
    // an empty attachment.
    GLint attached = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached);
    EXPECT_EQ(attached, GL_NONE);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();

    for (GLuint frameBuffer : {both, first, secondOnly}) {
        gl().DeleteFrameBuffer(frameBuffer);
    }
    for (GLuint texture : {color0, color1, depth}) {
        gl().DeleteTexture(texture);
    }
}

TEST_F(FrameBufferTest, ADepthOnlyFrameBufferSetsNoDrawOrReadBuffer) {
    const GLuint depth = gl().CreateTexture(8, 8, TextureFormat::Depth32F, false, false, false);
    LogCapture log;
    // The counters are set up after the texture is made, so they see only the calls of
    // CreateFrameBuffer.
    GLCallCounter<__glewDrawBuffers> drawBuffers;
    GLCallCounter<__glewBindFramebuffer> binds;
    const GLuint frameBuffer = gl().CreateFrameBuffer(depth, 0, 0, false);
    EXPECT_EQ(drawBuffers.Count(), 0);
    EXPECT_EQ(binds.Count(), 1);  // GL_FRAMEBUFFER only
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteTexture(depth);
}

TEST_F(FrameBufferTest, AnIncompleteFrameBufferIsReportedAndStillReturned) {
    GLuint unallocated = 0;
    // A generated and bound name is a texture without storage. Attaching it gives OpenGL a real
    // object that still cannot complete the framebuffer.
    glGenTextures(1, &unallocated);
    glBindTexture(GL_TEXTURE_2D, unallocated);
    gl().ResetState();
    LogCapture log;
    const GLuint frameBuffer = gl().CreateFrameBuffer(0, unallocated, 0, false);
    EXPECT_NE(frameBuffer, 0u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "[OpenGLAPI::CreateFrameBuffer():914]: Framebuffer incomplete, "
                                  "status: 0x8cd6\n"),
              1u)
        << log.Dump();
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteTexture(unallocated);
}

TEST_F(FrameBufferTest, BlitCopiesTheColourBufferAndScales) {
    const Target source(gl()), destination(gl());
    gl().BindFrameBuffer(source.frameBuffer);
    gl().Clear(true, false, 0xFF0000);
    gl().BindFrameBuffer(destination.frameBuffer);
    gl().Clear(true, false, 0x00FF00);

    // The left half of the source into the bottom-left quarter of the destination.
    gl().BlitFrameBuffer(source.frameBuffer, destination.frameBuffer, 0, 0, 4, 8, 0, 0, 4, 4);
    // Binding 0 in between forces a real bind of the destination, so the reads below do not depend
    // on what the blit left bound.
    gl().BindFrameBuffer(0);
    gl().BindFrameBuffer(destination.frameBuffer);
    // The blit covers 0 to 4 on both axes, halving the height of the source region. Pixel (1, 1)
    // lies inside it and turns red, while (6, 6) lies outside and keeps the green of the clear.
    EXPECT_EQ(ReadPixels(1, 1, 1, 1), kRed);
    EXPECT_EQ(ReadPixels(6, 6, 1, 1), kGreen);
    source.Release(gl());
    destination.Release(gl());
}

// Binding GL_FRAMEBUFFER moves the read and draw bindings, and a blit moves them apart. Neither
// may leave the other's cache claiming a binding OpenGL no longer has.
TEST_F(FrameBufferTest, BindsAndBlitsNeverSkipABindTheyNeed) {
    const Target a(gl()), b(gl()), c(gl());
    gl().BindFrameBuffer(a.frameBuffer);
    gl().Clear(true, false, 0xFF0000);
    gl().BlitFrameBuffer(a.frameBuffer, b.frameBuffer, 0, 0, 8, 8, 0, 0, 8, 8);
    EXPECT_EQ(PixelOf(gl(), b.frameBuffer), kRed);

    // Draw into a again right after a blit from it, then blit the same pair again with another
    // framebuffer bound in between.
    gl().BindFrameBuffer(a.frameBuffer);
    gl().Clear(true, false, 0xFFFF00);
    // Moves both the read and the draw binding to c. If the next blit trusted the pair remembered
    // from the first one, it would read blue from c and write into c, leaving b red.
    gl().BindFrameBuffer(c.frameBuffer);
    gl().Clear(true, false, 0x0000FF);
    gl().BlitFrameBuffer(a.frameBuffer, b.frameBuffer, 0, 0, 8, 8, 0, 0, 8, 8);
    EXPECT_EQ(PixelOf(gl(), b.frameBuffer), kYellow);
    EXPECT_EQ(PixelOf(gl(), c.frameBuffer), kBlue);

    // After a blit into b, binding a (named by the last bind before the blit) draws into a.
    gl().BindFrameBuffer(a.frameBuffer);
    gl().BlitFrameBuffer(c.frameBuffer, b.frameBuffer, 0, 0, 8, 8, 0, 0, 8, 8);
    gl().BindFrameBuffer(a.frameBuffer);
    gl().Clear(true, false, 0x00FF00);
    // Had the bind of a been skipped, the clear would have gone to b, the draw side of the blit: a
    // would still be yellow and b green instead of blue.
    EXPECT_EQ(PixelOf(gl(), a.frameBuffer), kGreen);
    EXPECT_EQ(PixelOf(gl(), b.frameBuffer), kBlue);

    gl().BindFrameBuffer(0);
    for (const Target* target : {&a, &b, &c}) {
        target->Release(gl());
    }
}

}  // namespace
