/*
 * Creates textures through the wrapper and reads formats, parameters and pixels back from the
 * driver. The level and parameter helpers query whatever is bound on the active unit, so the tests
 * lean on CreateTexture leaving a plain 2D texture bound on unit 0, and bind multisample ones by
 * hand. The last test checks that a TextureResource deletes the texture it owns.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "gl/TextureResource.h"

namespace {

GLint TextureLevelParameter(GLenum target, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(target, 0, name, &value);
    return value;
}

GLint TextureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// T has to be named by the caller: BytesOf<uint16_t>({1000}) makes two bytes, while deduction
// would pick int and make four. The bytes keep the host's order, which is how OpenGL reads
// multi-byte components by default.
template <typename T>
std::vector<uint8_t> BytesOf(std::initializer_list<T> values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

using TextureTest = GLTest;

// Two pixels per format, given blue first; read back red first, so red and blue trade places.
TEST_F(TextureTest, EachFormatIsMadeAndUploadedBlueFirst) {
    struct Case {
        std::string name;
        TextureFormat format;
        GLint internalFormat;
        std::vector<uint8_t> upload;  // B, G, R, A per pixel (depth: one float)
        GLenum readFormat, readType;
        std::vector<uint8_t> readBack;  // R, G, B, A per pixel
    };
    // Half floats, with 5 exponent bits biased by 15 and 10 mantissa bits. 0x3A00 has exponent 14
    // and half the mantissa range, so 1.5 x 2^-1 = 0.75.
    const uint16_t quarter = 0x3400, half = 0x3800, threeQuarters = 0x3A00, one = 0x3C00;
    const Case cases[] = {
        {"RGBA8", TextureFormat::RGBA8, GL_RGBA, BytesOf<uint8_t>({10, 20, 30, 40, 50, 60, 70, 80}),
         GL_RGBA, GL_UNSIGNED_BYTE, BytesOf<uint8_t>({30, 20, 10, 40, 70, 60, 50, 80})},
        {"RGBA16", TextureFormat::RGBA16, GL_RGBA16,
         BytesOf<uint16_t>({1000, 2000, 3000, 4000, 5000, 6000, 7000, 65535}), GL_RGBA,
         GL_UNSIGNED_SHORT, BytesOf<uint16_t>({3000, 2000, 1000, 4000, 7000, 6000, 5000, 65535})},
        {"RGBA16F", TextureFormat::RGBA16F, GL_RGBA16F,
         BytesOf<uint16_t>({quarter, half, threeQuarters, one, one, quarter, half, one}), GL_RGBA,
         GL_FLOAT, BytesOf<float>({0.75f, 0.5f, 0.25f, 1, 0.5f, 0.25f, 1, 1})},
        {"RGBA32F", TextureFormat::RGBA32F, GL_RGBA32F,
         BytesOf<float>({0.125f, 2.5f, -3, 1, 4, 5, 6, 7}), GL_RGBA, GL_FLOAT,
         BytesOf<float>({-3, 2.5f, 0.125f, 1, 6, 5, 4, 7})},
        {"Depth32F", TextureFormat::Depth32F, GL_DEPTH_COMPONENT32F, BytesOf<float>({0.25f, 0.75f}),
         GL_DEPTH_COMPONENT, GL_FLOAT, BytesOf<float>({0.25f, 0.75f})},
    };
    for (const Case& test : cases) {
        const GLuint texture = gl().CreateTexture(2, 1, test.format, false, false, false);
        gl().UploadTexture(texture, 2, 1, test.format, test.upload.data());
        EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT),
                  test.internalFormat)
            << test.name;
        // Sized from the expected bytes, not the upload: the half floats go up as 16 bytes and are
        // read back as floats in 32.
        std::vector<uint8_t> pixels(test.readBack.size(), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, test.readFormat, test.readType, pixels.data());
        EXPECT_EQ(pixels, test.readBack) << test.name;
        // UploadTexture gets no length, so the format's pixel size has to match the data: RGBA16
        // takes 8 x 2 = 16 bytes.
        EXPECT_EQ(BytesPerPixel(test.format) * 2, static_cast<int32_t>(test.upload.size()));
        gl().DeleteTexture(texture);
    }
}

TEST_F(TextureTest, FilteringAndWrappingFollowTheRequest) {
    struct Case {
        std::string name;
        TextureFormat format;
        bool repeat, mipmaps;
        GLint minFilter, magFilter, wrap;
        // Above 1 just for the mipmapped colour texture; a depth texture stays at 1, OpenGL's
        // default, even when mipmaps are asked for.
        float anisotropy;
    };
    const Case cases[] = {
        {"plain", TextureFormat::RGBA8, false, false, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, 1},
        {"repeating", TextureFormat::RGBA16F, true, false, GL_LINEAR, GL_LINEAR, GL_REPEAT, 1},
        {"mipmapped", TextureFormat::RGBA8, true, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
         GL_REPEAT, 8},
        {"depth", TextureFormat::Depth32F, false, false, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
         1},
        {"depth ignores mipmap filtering", TextureFormat::Depth32F, false, true, GL_NEAREST,
         GL_NEAREST, GL_CLAMP_TO_EDGE, 1},
    };
    for (const Case& test : cases) {
        const GLuint texture =
            gl().CreateTexture(8, 8, test.format, false, test.repeat, test.mipmaps);
        EXPECT_EQ(TextureParameter(GL_TEXTURE_MIN_FILTER), test.minFilter) << test.name;
        EXPECT_EQ(TextureParameter(GL_TEXTURE_MAG_FILTER), test.magFilter) << test.name;
        EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_S), test.wrap) << test.name;
        EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_T), test.wrap) << test.name;
        GLfloat anisotropy = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(anisotropy, test.anisotropy) << test.name;
        gl().DeleteTexture(texture);
    }
}

TEST_F(TextureTest, CreatingATextureLeavesUnitZeroActive) {
    // Makes unit 7 the active one, so the check below can't pass merely because unit 0 was active
    // already.
    gl().BindSampler(SamplerUniform{"unused", -1}, 0, 7, false);
    const GLuint texture = gl().CreateTexture(4, 4, TextureFormat::RGBA8, false, false, true);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    gl().DeleteTexture(texture);
}

TEST_F(TextureTest, MultisampleTexturesUseTheSampleCountTheDriverAllows) {
    GLint colorSamples = 0, depthSamples = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colorSamples);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depthSamples);
    // A framebuffer is complete only if its attachments have the same number of samples, so colour
    // and depth share one count within both limits. A request of 8 with limits of 8 and 4 would
    // give 4.
    const int expected = std::min({OpenGLAPI::kRequestedSamples, colorSamples, depthSamples});
    EXPECT_EQ(gl().GetSampleCount(), expected);

    LogCapture log;
    const GLuint color = gl().CreateTexture(16, 16, TextureFormat::RGBA16F, true, false, false);
    const GLuint depth = gl().CreateTexture(16, 16, TextureFormat::Depth32F, true, false, false);
    // Creating a multisample texture leaves its target unbound, so the queries need this bind.
    // Setting 0 again afterwards restores what the creation left.
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, color);
    EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_SAMPLES), expected);
    EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_WIDTH), 16);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);

    const GLuint frameBuffer = gl().CreateFrameBuffer(depth, color, 0, true);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
    gl().BindFrameBuffer(0);
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteTexture(color);
    gl().DeleteTexture(depth);
}

// A document can carry any number as a texture format: the fault shows as a magenta texture.
TEST_F(TextureTest, AnUnknownFormatGivesOneErrorAndAMagentaPlaceholder) {
    for (const int32_t number : {-1, 5, 1000}) {
        LogCapture log;
        const auto format = static_cast<TextureFormat>(number);
        const GLuint texture = gl().CreateTexture(256, 256, format, false, true, true);
        // Enough for 256 x 256 pixels of 16 bytes, the largest pixel size among the formats tested
        // above, so an upload that took the number for one of them would still stay inside the
        // data.
        const std::vector<uint8_t> pixels(256 * 256 * 16, 0x11);
        gl().UploadTexture(texture, 256, 256, format, pixels.data());

        // Counts both calls: the creation reports the fault once and the upload then stays quiet,
        // leaving the magenta pixel as it was.
        EXPECT_EQ(log.Lines().size(), 1u) << log.Dump();
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "[OpenGLAPI::CreateTexture():"), 1u);
        EXPECT_EQ(log.CountContaining(std::to_string(number)), 1u) << log.Dump();
        EXPECT_NE(texture, 0u);
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 1);
        EXPECT_EQ(TextureLevelParameter(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 1);
        uint8_t rgba[4] = {};
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), (std::vector<uint8_t>{255, 0, 255, 255}));
        EXPECT_EQ(BytesPerPixel(format), 0);
        // The raw bind above bypassed the cache, so its bindings are forgotten before the name is
        // deleted and perhaps given out again.
        gl().ResetState();
        gl().DeleteTexture(texture);
    }
}

// Every pixel of the 4 x 1 target reads the shadow sampler at its own x, with reference depth
// 0.5, through a full-screen triangle made from the vertex number.
const char* const kShadowFragment = R"(#version 430
uniform sampler2DShadow gShadow;
layout(location = 0) out vec4 GBufferTargetA;
void main() {
  float lit = texture(gShadow, vec3(gl_FragCoord.x / 4.0, 0.5, 0.5));
  GBufferTargetA = vec4(lit, lit, lit, 1.0);
}
)";

// A depth texture of two texels, 0.25 and 0.75, compared with 0.5: the first texel fails, the
// second passes, and between their centres the results blend linearly. Plain depth reads or
// nearest filtering would give other values (0.25/0.75, or only 0 and 1).
TEST_F(TextureTest, ADepthTextureSetToCompareFiltersItsComparisons) {
    const float depths[] = {0.25f, 0.75f};
    const GLuint depth = gl().CreateTexture(2, 1, TextureFormat::Depth32F, false, false, false);
    gl().UploadTexture(depth, 2, 1, TextureFormat::Depth32F, depths);
    // Makes unit 5 active first, to show that SetDepthComparison goes back to unit 0.
    gl().BindSampler(SamplerUniform{"unused", -1}, 0, 5, false);
    gl().SetDepthComparison(depth);

    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, depth);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);
    // The reference passes when it is less than or equal to the texel: 0.5 <= 0.25 fails and gives
    // 0, 0.5 <= 0.75 passes and gives 1.
    EXPECT_EQ(TextureParameter(GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
    // Depth textures are created with nearest filtering, so SetDepthComparison has to switch to
    // linear for the comparisons to blend.
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    const auto program = gl().CreateShaderFromSource(kFullScreenTriangleVertex, kShadowFragment);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->samplers.size(), 1u);
    {
        TestTarget target(gl(), 4, 1);
        target.Clear(0x000000);
        gl().ApplyRenderState(RenderState{false, CullMode::None, BlendMode::None});
        gl().UseProgram(*program, nullptr);
        gl().BindSampler(program->samplers[0], depth, 0, false);
        gl().Draw(0, 3, PrimitiveType::Triangles, 1);
        const std::vector<uint8_t> row = ReadPixels(0, 0, 4, 1);
        // Pixel centres at u = 1/8, 3/8, 5/8, 7/8; texel centres at 1/4 and 3/4.
        const int expected[] = {0, 64, 191, 255};
        for (int x = 0; x < 4; ++x) {
            // Every fourth byte is a pixel's red. The tolerance of 2 allows for the limited
            // precision of filter weights.
            EXPECT_NEAR(row[4 * x], expected[x], 2) << "pixel " << x;
        }
    }
    gl().DeleteTexture(depth);
}

TEST(TextureResource, DestroyingItDeletesTheTexture) {
    GLTestContext* context = GLTestContext::Get();
    ASSERT_NE(context, nullptr);
    GLuint name = 0;
    {
        TextureResource resource;
        // The name is also kept outside the block, to ask about it once the resource is gone.
        resource.name = name =
            context->GetAPI().CreateTexture(2, 2, TextureFormat::RGBA8, false, false, false);
        resource.pixels.reset(new uint8_t[16]());
        resource.byteSize = 16;
        // A name from glGenTextures counts as a texture only after its first bind, so this relies
        // on the creation having bound it.
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
