/*
 * Checks a layer that remembers OpenGL state and drops requests that would change nothing.
 * Requests go in through gl(), and the outcome is read from the driver with glGet calls or from
 * counters on the entry points, so the tests don't ask the cache what it believes. Raw gl calls
 * make driver and cache disagree on purpose, and ResetState has to end that before cached requests
 * can be relied on again.
 */
#include <functional>
#include <string>

#include "GLCallCounter.h"
#include "GLTestContext.h"

namespace {

// Asks the driver, not the cache. Only for names that yield a single integer: GL_VIEWPORT, for
// one, writes four and would run past value.
GLint GetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

bool ClearColorIs(float r, float g, float b, float a) {
    GLfloat color[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
    return color[0] == r && color[1] == g && color[2] == b && color[3] == a;
}

using StateCacheTest = GLTest;

TEST_F(StateCacheTest, RepeatedRequestsIssueNoCallUntilTheStateIsReset) {
    const GLuint frameBuffer = gl().CreateFrameBuffer(0, 0, 0, false);
    const GLuint buffer = gl().CreateVertexBuffer(16);
    const GLuint indices = gl().CreateIndexBuffer(16);
    const GLuint texture = gl().CreateTexture(4, 4, TextureFormat::RGBA8, false, false, false);
    // OpenGL silently ignores uniform writes to location -1, so textures can be bound here without
    // a program in use.
    const SamplerUniform sampler{"unused", -1};
    // Creating objects binds them, so the cache may already hold these names. Without this reset
    // the first round could issue too few calls.
    gl().ResetState();

    // Counting starts after the setup, so binds made while creating the objects are left out.
    GLCallCounter<__glewBindFramebuffer> frameBufferBinds;
    GLCallCounter<__glewBindBuffer> bufferBinds;
    GLCallCounter<__glewActiveTexture> unitSelections;
    const auto requestAll = [&] {
        gl().BindFrameBuffer(frameBuffer);
        gl().BindVertexBuffer(buffer);
        gl().MapIndexBuffer(indices);
        gl().UnmapIndexBuffer();
        gl().BindSampler(sampler, texture, 5, false);
    };
    requestAll();
    EXPECT_EQ(frameBufferBinds.Count(), 1);
    // One bind is for the vertex buffer and one for mapping the index buffer. Unmapping finds the
    // index buffer still bound and adds none.
    EXPECT_EQ(bufferBinds.Count(), 2);
    EXPECT_EQ(unitSelections.Count(), 1);

    requestAll();
    requestAll();
    EXPECT_EQ(frameBufferBinds.Count(), 1);
    EXPECT_EQ(bufferBinds.Count(), 2);
    EXPECT_EQ(unitSelections.Count(), 1);

    gl().ResetState();
    requestAll();
    // Each total grows by exactly one round: 1 + 1, 2 + 2, 1 + 1. So ResetState makes none of
    // these calls itself; it forgets the bindings and leaves the next request to send them.
    EXPECT_EQ(frameBufferBinds.Count(), 2);
    EXPECT_EQ(bufferBinds.Count(), 4);
    EXPECT_EQ(unitSelections.Count(), 2);

    gl().BindFrameBuffer(0);
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteBuffer(buffer);
    gl().DeleteBuffer(indices);
    gl().DeleteTexture(texture);
}

// For each piece of state: a request sets it; undone behind the cache's back, a repeated request
// changes nothing (no call was made); after ResetState the same request reaches OpenGL again.
TEST_F(StateCacheTest, CachedStateIsSentOnlyWhenItChanges) {
    const GLuint texture = gl().CreateTexture(4, 4, TextureFormat::RGBA8, false, false, false);
    const GLuint buffer = gl().CreateVertexBuffer(16);
    const GLuint frameBuffer = gl().CreateFrameBuffer(0, 0, 0, false);
    const SamplerUniform sampler{"unused", -1};
    // The request goes through the cache, the undo is a raw call, and isSet asks the driver. The
    // lambdas capture local names by reference, so a case must not outlive the test body.
    struct Case {
        std::string name;
        std::function<void()> request;
        std::function<void()> undoBehindTheCache;
        std::function<bool()> isSet;
    };
    const Case cases[] = {
        {"depth test", [&] { gl().SetDepthTest(true); }, [] { glDisable(GL_DEPTH_TEST); },
         [] { return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE; }},
        {"cull front faces", [&] { gl().SetCullMode(CullMode::Front); },
         [] { glDisable(GL_CULL_FACE); },
         [] { return glIsEnabled(GL_CULL_FACE) && GetInteger(GL_CULL_FACE_MODE) == GL_FRONT; }},
        {"cull back faces", [&] { gl().SetCullMode(CullMode::Back); },
         [] { glDisable(GL_CULL_FACE); },
         [] { return glIsEnabled(GL_CULL_FACE) && GetInteger(GL_CULL_FACE_MODE) == GL_BACK; }},
        {"additive blending", [&] { gl().SetBlendMode(BlendMode::Additive); },
         [] { glDisable(GL_BLEND); },
         [] {
             return glIsEnabled(GL_BLEND) && GetInteger(GL_BLEND_SRC_RGB) == GL_ONE &&
                    GetInteger(GL_BLEND_DST_RGB) == GL_ONE;
         }},
        {"alpha blending", [&] { gl().SetBlendMode(BlendMode::Alpha); },
         [] { glDisable(GL_BLEND); },
         [] {
             return glIsEnabled(GL_BLEND) && GetInteger(GL_BLEND_SRC_RGB) == GL_SRC_ALPHA &&
                    GetInteger(GL_BLEND_DST_RGB) == GL_ONE_MINUS_SRC_ALPHA;
         }},
        {"clear colour", [&] { gl().SetClearColor(0x336699); }, [] { glClearColor(0, 0, 0, 1); },
         [] { return ClearColorIs(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1); }},
        {"texture on unit 3", [&] { gl().BindSampler(sampler, texture, 3, false); },
         [] { glBindTexture(GL_TEXTURE_2D, 0); },
         [&] {
             // The binding query answers for the active unit only, so the unit is checked too. The
             // raw unbind above hits unit 3 because the request left it active.
             return GetInteger(GL_ACTIVE_TEXTURE) == GL_TEXTURE3 &&
                    GetInteger(GL_TEXTURE_BINDING_2D) == static_cast<GLint>(texture);
         }},
        {"vertex buffer", [&] { gl().BindVertexBuffer(buffer); },
         [] { glBindBuffer(GL_ARRAY_BUFFER, 0); },
         [&] { return GetInteger(GL_ARRAY_BUFFER_BINDING) == static_cast<GLint>(buffer); }},
        {"framebuffer", [&] { gl().BindFrameBuffer(frameBuffer); },
         [] { glBindFramebuffer(GL_FRAMEBUFFER, 0); },
         [&] {
             return GetInteger(GL_DRAW_FRAMEBUFFER_BINDING) == static_cast<GLint>(frameBuffer) &&
                    GetInteger(GL_READ_FRAMEBUFFER_BINDING) == static_cast<GLint>(frameBuffer);
         }},
    };
    for (const Case& test : cases) {
        gl().ResetState();
        test.request();
        EXPECT_TRUE(test.isSet()) << test.name;
        test.undoBehindTheCache();
        // A fatal check: if the raw call hadn't undone the state, the next request would look like
        // a call that got through.
        ASSERT_FALSE(test.isSet()) << test.name;
        test.request();
        // State still undone shows that the cache swallowed the request. This works without a
        // counter, so it also covers functions such as glEnable.
        EXPECT_FALSE(test.isSet()) << test.name << ": a call reached OpenGL";
        gl().ResetState();
        test.request();
        EXPECT_TRUE(test.isSet()) << test.name << ": not sent after ResetState";
    }
    gl().ResetState();
    gl().BindFrameBuffer(0);
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteBuffer(buffer);
    gl().DeleteTexture(texture);
}

// The first reset makes the cache hold the defaults, then raw calls move the driver away from
// them. A reset that compared with the cache first would find nothing to do and leave culling,
// blending and the depth test on.
TEST_F(StateCacheTest, ResetStateSendsEveryStateEvenWhenTheCacheAgrees) {
    gl().ResetState();
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 0, 0, 0);
    glDepthMask(GL_FALSE);

    gl().ResetState();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(ClearColorIs(0, 0, 0, 1));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
}

TEST_F(StateCacheTest, ApplyRenderStateSetsAllThree) {
    gl().ApplyRenderState(RenderState{true, CullMode::Back, BlendMode::Alpha});
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInteger(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // A default RenderState has all three off, so this also shows that the call switches states
    // off and not only on.
    gl().ApplyRenderState(RenderState{});
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(StateCacheTest, ClearColourTakesBitsOfRgbAndIgnoresTheTopByte) {
    // The top byte FF is dropped, red is 00, green FF and blue 80, which is 128. Alpha is set to 1
    // and not taken from the number.
    gl().SetClearColor(0xFF00FF80);
    EXPECT_TRUE(ClearColorIs(0, 1, 128 / 255.0f, 1));

    gl().Clear(true, false, 0x0000FF);
    EXPECT_EQ(ReadPixels(5, 5, 1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));

    // No buffer named: the colour is still set, nothing is cleared.
    gl().Clear(false, false, 0x00FF00);
    EXPECT_TRUE(ClearColorIs(0, 1, 0, 1));
    EXPECT_EQ(ReadPixels(5, 5, 1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(StateCacheTest, SetViewportSetsTheRectangleAndDepthRange) {
    // Quarters are exact in binary floating point, so the depth range can be compared with plain
    // equality. The four rectangle numbers differ, so swapped arguments would show.
    gl().SetViewport(1, 2, 30, 40, 0.25f, 0.75f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[1], 2);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(viewport[3], 40);
    GLfloat range[2] = {};
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_EQ(range[0], 0.25f);
    EXPECT_EQ(range[1], 0.75f);
}

// OpenGL unbinds what is deleted; a name can come back for a new object, so the cache must say 0
// as OpenGL does, or the new object's bind would be skipped.
TEST_F(StateCacheTest, DeletingABoundObjectLeavesTheCacheAtZeroLikeOpenGL) {
    const GLuint buffer = gl().CreateVertexBuffer(16);
    const GLuint frameBuffer = gl().CreateFrameBuffer(0, 0, 0, false);
    // Both objects are still bound from their creation, so each delete makes OpenGL fall back to
    // binding 0.
    gl().DeleteBuffer(buffer);
    gl().DeleteFrameBuffer(frameBuffer);
    EXPECT_EQ(GetInteger(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(GetInteger(GL_FRAMEBUFFER_BINDING), 0);

    GLCallCounter<__glewBindBuffer> bufferBinds;
    GLCallCounter<__glewBindFramebuffer> frameBufferBinds;
    // If the cache still held the deleted names, asking for 0 would look like a change and be
    // counted.
    gl().BindVertexBuffer(0);
    gl().BindFrameBuffer(0);
    EXPECT_EQ(bufferBinds.Count(), 0);
    EXPECT_EQ(frameBufferBinds.Count(), 0);

    const GLuint next = gl().CreateVertexBuffer(16);
    // The driver may hand out the deleted name again. A cache that still remembered it would skip
    // the bind inside the creation, and 0 would be read here.
    EXPECT_EQ(GetInteger(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(next));
    gl().DeleteBuffer(next);
}

TEST_F(StateCacheTest, TextureBindingsAreCachedPerUnitAndTarget) {
    const GLuint first = gl().CreateTexture(4, 4, TextureFormat::RGBA8, false, false, false);
    const GLuint second = gl().CreateTexture(4, 4, TextureFormat::RGBA8, false, false, false);
    const GLuint multisample = gl().CreateTexture(4, 4, TextureFormat::RGBA8, true, false, false);
    const SamplerUniform sampler{"unused", -1};
    gl().BindSampler(sampler, first, 1, false);
    gl().BindSampler(sampler, second, 2, false);
    gl().BindSampler(sampler, multisample, 2, true);
    gl().BindSampler(sampler, first, 1, false);  // cached: only the unit changes

    // Selects the unit with a raw call, as the query answers for the active one. The cache is then
    // wrong about the active unit, hence the reset before the deletes.
    const auto boundOn = [](GLenum unit, GLenum binding) {
        glActiveTexture(unit);
        return static_cast<GLuint>(GetInteger(binding));
    };
    EXPECT_EQ(boundOn(GL_TEXTURE1, GL_TEXTURE_BINDING_2D), first);
    EXPECT_EQ(boundOn(GL_TEXTURE2, GL_TEXTURE_BINDING_2D), second);
    EXPECT_EQ(boundOn(GL_TEXTURE2, GL_TEXTURE_BINDING_2D_MULTISAMPLE), multisample);
    gl().ResetState();
    gl().DeleteTexture(first);
    gl().DeleteTexture(second);
    gl().DeleteTexture(multisample);
}

// Making a multisample texture unbinds that target on unit 0 behind the per-unit cache; the cache
// has to follow, or the next bind of the texture that was there would be skipped.
TEST_F(StateCacheTest, CreatingAMultisampleTextureKeepsUnitZeroCacheTrue) {
    const GLuint bound = gl().CreateTexture(4, 4, TextureFormat::RGBA8, true, false, false);
    const SamplerUniform sampler{"unused", -1};
    gl().BindSampler(sampler, bound, 0, true);
    const GLuint other = gl().CreateTexture(4, 4, TextureFormat::RGBA8, true, false, false);
    // Has to reach OpenGL although it repeats an earlier request: a cache still naming this
    // texture would skip it, and the binding read below would be 0.
    gl().BindSampler(sampler, bound, 0, true);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(GetInteger(GL_TEXTURE_BINDING_2D_MULTISAMPLE)), bound);
    gl().DeleteTexture(bound);
    gl().DeleteTexture(other);
}

}  // namespace
