/*
 * Draws small scenes into 16 x 16 frame buffers and reads single pixels back to check drawing,
 * instancing, multisample resolve, texture sampling, vertex attributes and mapped buffers. The
 * fixture builds one program and a quad over the right half of the target, so the left half shows
 * whether the clear colour survived or something else was drawn there. Uniform values go into a
 * staging block in main memory first and reach OpenGL only when the program is put to use, so they
 * have to be written before that call. Tests that make textures and frame buffers delete them at
 * their end, because the fixture releases only its own buffers and program.
 */
#include <cstring>
#include <vector>

#include "GLTestContext.h"

namespace {

// With a 16 pixel wide viewport, clip space x = 0 lies at the edge between pixels 7 and 8, so the
// fixture's quad covers x from 8 to 15 and every y.
constexpr int kSize = 16;

// Instance i is moved by i times gOffset.
const char* const kVertex = R"(#version 430
uniform Uniforms { vec4 gColor; vec2 gOffset; };
in vec2 aPosition;
void main() { gl_Position = vec4(aPosition + gOffset * float(gl_InstanceID), 0.0, 1.0); }
)";

// The block is declared with the same members in both stages, as linking requires, although this
// stage reads only gColor and the vertex stage only gOffset.
const char* const kFragment = R"(#version 430
uniform Uniforms { vec4 gColor; vec2 gOffset; };
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = gColor; }
)";

// The left half reads the first texel of a 2 x 1 texture, the right half the second.
const char* const kTexturedFragment = R"(#version 430
uniform sampler2D gTexture;
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = texture(gTexture, vec2(gl_FragCoord.x < 8.0 ? 0.25 : 0.75, 0.5)); }
)";

// Puts a pixel's bytes into a failure message as decimal numbers, since streaming a uint8_t
// directly would print a character.
std::string Describe(const std::vector<uint8_t>& pixel) {
    std::string text;
    for (uint8_t value : pixel) {
        text += std::to_string(value) + " ";
    }
    return text;
}

// The right half of clip space, as a quad of two indexed triangles.
class RenderTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function, so it has to be
        // asked for here before any GL call is made.
        ASSERT_FALSE(HasFatalFailure());
        shader = gl().CreateShaderFromSource(kVertex, kFragment);
        ASSERT_NE(shader, nullptr);
        // The size comes from the linked program, as the driver decides the layout. Zeros give
        // every member that is never set a defined value.
        staging.assign(static_cast<size_t>(shader->blockSize), 0);

        // Corners 0 to 3 run counter-clockwise from the bottom centre: (0,-1), (1,-1), (1,1),
        // (0,1), two floats each, 32 bytes in all.
        const float corners[] = {0, -1, 1, -1, 1, 1, 0, 1};
        vertices = gl().CreateVertexBuffer(sizeof(corners));
        void* mapped = gl().MapVertexBuffer(vertices);
        ASSERT_NE(mapped, nullptr);
        std::memcpy(mapped, corners, sizeof(corners));
        // The buffer has to be unmapped before drawing, since OpenGL refuses to draw from a buffer
        // that is mapped in the ordinary way.
        gl().UnmapVertexBuffer();

        // Both triangles share the edge from corner 0 to corner 2. The first lies below that
        // diagonal, the second above it.
        const uint32_t order[] = {0, 1, 2, 0, 2, 3};
        indices = gl().CreateIndexBuffer(sizeof(order));
        mapped = gl().MapIndexBuffer(indices);
        ASSERT_NE(mapped, nullptr);
        std::memcpy(mapped, order, sizeof(order));
        gl().UnmapIndexBuffer();
    }

    // GoogleTest calls this even after a fatal failure in SetUp; buffers that were not made by
    // then still have the name 0.
    void TearDown() override {
        gl().DeleteBuffer(vertices);
        gl().DeleteBuffer(indices);
        shader.reset();
    }

    // Changes the staging block only; DrawQuad uploads it. `count` is a number of floats, not
    // bytes, and must not exceed what the member holds, because the copy is not checked against
    // the block's end. An unknown name fails the test without stopping it and leaves the block as
    // it was.
    void SetUniform(const char* name, const float* values, size_t count) {
        for (const UniformBlockMember& member : shader->members) {
            if (member.name == name) {
                std::memcpy(staging.data() + member.offset, values, count * sizeof(float));
                return;
            }
        }
        ADD_FAILURE() << "no member " << name;
    }

    // Draws with the given colour; `indexed` false draws the first three vertices only.
    void DrawQuad(const float (&color)[4], bool indexed, int instances = 1,
                  const float (&offset)[2] = {0, 0}) {
        // Both members are written on each draw, so no colour or offset is left over from the draw
        // before. This must come before UseProgram, which takes the staging block's bytes.
        SetUniform("gColor", color, 4);
        SetUniform("gOffset", offset, 2);
        gl().UseProgram(*shader, staging.data());
        gl().BindVertexBuffer(vertices);
        // The linker picks the location, so it is taken from the reflected attributes; aPosition
        // is the only one. The stride is 2 * 4 = 8 bytes, tightly packed corners.
        gl().EnableVertexAttribute(shader->attributes.at(0).location, ValueType::Vec2, 0,
                                   2 * sizeof(float));
        // Index buffer 0 asks for a draw without indices. The 6 indices give both triangles, while
        // 3 plain vertices give corners 0, 1, 2 and so the lower one alone.
        gl().Draw(indexed ? indices : 0, indexed ? 6 : 3, PrimitiveType::Triangles, instances);
    }

    // Gives red, green, blue and alpha of one pixel, with y counted from the bottom row.
    std::vector<uint8_t> Pixel(int x, int y) { return ReadPixels(x, y, 1, 1); }

    std::shared_ptr<ShaderProgram> shader;
    std::vector<uint8_t> staging;
    GLuint vertices = 0;
    GLuint indices = 0;
};

const float kOrange[4] = {1, 0.5f, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
// Orange has a channel of 0.5 * 255 = 127.5, which may be stored as 127 or 128, so it is compared
// with NearPixels. Green and blue use only 0 and 1 and can be compared exactly.
const std::vector<uint8_t> kOrangePixel{255, 128, 0, 255}, kGreenPixel{0, 255, 0, 255},
    kBluePixel{0, 0, 255, 255};

TEST_F(RenderTest, DrawsIndexedAndUnindexedIntoAFrameBuffer) {
    const GLuint color =
        gl().CreateTexture(kSize, kSize, TextureFormat::RGBA8, false, false, false);
    const GLuint depth =
        gl().CreateTexture(kSize, kSize, TextureFormat::Depth32F, false, false, false);
    // No bind follows, so the viewport, clear and draws below depend on CreateFrameBuffer leaving
    // the new frame buffer bound.
    const GLuint frameBuffer = gl().CreateFrameBuffer(depth, color, 0, false);
    gl().SetViewport(0, 0, kSize, kSize, 0, 1);
    gl().Clear(true, true, 0x0000FF);

    DrawQuad(kOrange, true);
    // The quad's diagonal runs from pixel corner (8,0) to (16,16), so at x = 12.5 it is at y = 2 *
    // (12.5 - 8) = 9. Pixel (12,12) therefore tests the upper triangle and (12,2) the lower one,
    // while (3,8) lies outside the quad and keeps the clear colour.
    EXPECT_PRED2(NearPixels, Pixel(12, 12), kOrangePixel) << Describe(Pixel(12, 12));
    EXPECT_PRED2(NearPixels, Pixel(12, 2), kOrangePixel);
    EXPECT_EQ(Pixel(3, 8), kBluePixel);

    // Without indices: vertices 0, 1, 2, the lower right triangle.
    DrawQuad(kGreen, false);
    // At x = 14.5 the diagonal is at y = 13, so (14,2) is in the lower triangle and turns green.
    // At x = 9.5 it is at y = 3, so (9,14) is in the upper one and must keep the orange of the
    // first draw.
    EXPECT_EQ(Pixel(14, 2), kGreenPixel);
    EXPECT_PRED2(NearPixels, Pixel(9, 14), kOrangePixel);

    gl().BindFrameBuffer(0);
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteTexture(color);
    gl().DeleteTexture(depth);
}

// Instance 0 is moved by 0 and fills pixels 8 to 15; instance 1 is moved by -1, which takes clip
// space x from 0..1 to -1..0, pixels 0 to 7. The left pixel is green only if the instance count
// and gl_InstanceID both take effect.
TEST_F(RenderTest, DrawsEveryInstance) {
    const GLuint color =
        gl().CreateTexture(kSize, kSize, TextureFormat::RGBA8, false, false, false);
    const GLuint frameBuffer = gl().CreateFrameBuffer(0, color, 0, false);
    gl().SetViewport(0, 0, kSize, kSize, 0, 1);
    gl().Clear(true, false, 0x0000FF);

    DrawQuad(kGreen, true, 2, {-1, 0});  // the second instance covers the left half
    EXPECT_EQ(Pixel(3, 8), kGreenPixel);
    EXPECT_EQ(Pixel(12, 8), kGreenPixel);

    gl().BindFrameBuffer(0);
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteTexture(color);
}

TEST_F(RenderTest, AMultisampleFrameBufferRendersAndResolvesByBlit) {
    // Capturing starts before the first texture is made, so that errors from any of the creation
    // calls are seen by the check below.
    LogCapture log;
    const GLuint color =
        gl().CreateTexture(kSize, kSize, TextureFormat::RGBA16F, true, false, false);
    const GLuint depth =
        gl().CreateTexture(kSize, kSize, TextureFormat::Depth32F, true, false, false);
    const GLuint multisample = gl().CreateFrameBuffer(depth, color, 0, true);
    const GLuint resolved =
        gl().CreateTexture(kSize, kSize, TextureFormat::RGBA8, false, false, false);
    const GLuint target = gl().CreateFrameBuffer(0, resolved, 0, false);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();

    // `target` was created last, so the multisample frame buffer has to be bound explicitly before
    // it can be drawn into.
    gl().BindFrameBuffer(multisample);
    gl().SetViewport(0, 0, kSize, kSize, 0, 1);
    gl().Clear(true, true, 0x0000FF);
    DrawQuad(kOrange, true);
    // A multisample buffer cannot be read with glReadPixels, so its samples are first resolved
    // into a single-sample one. OpenGL requires both rectangles of such a blit to have the same
    // size.
    gl().BlitFrameBuffer(multisample, target, 0, 0, kSize, kSize, 0, 0, kSize, kSize);

    gl().BindFrameBuffer(target);
    EXPECT_PRED2(NearPixels, Pixel(12, 8), kOrangePixel) << Describe(Pixel(12, 8));
    EXPECT_EQ(Pixel(3, 8), kBluePixel);

    gl().BindFrameBuffer(0);
    gl().DeleteFrameBuffer(multisample);
    gl().DeleteFrameBuffer(target);
    for (GLuint texture : {color, depth, resolved}) {
        gl().DeleteTexture(texture);
    }
}

TEST_F(RenderTest, SamplesAnUploadedTextureThroughItsSampler) {
    const auto textured = gl().CreateShaderFromSource(kVertex, kTexturedFragment);
    ASSERT_NE(textured, nullptr);
    ASSERT_EQ(textured->samplers.size(), 1u);
    const uint8_t texels[] = {0, 0, 255, 255, 255, 0, 0, 255};  // blue first: red, then blue
    const GLuint texture = gl().CreateTexture(2, 1, TextureFormat::RGBA8, false, false, false);
    gl().UploadTexture(texture, 2, 1, TextureFormat::RGBA8, texels);

    const GLuint color =
        gl().CreateTexture(kSize, kSize, TextureFormat::RGBA8, false, false, false);
    const GLuint frameBuffer = gl().CreateFrameBuffer(0, color, 0, false);
    gl().SetViewport(0, 0, kSize, kSize, 0, 1);
    // Green occurs in neither texel, so a pixel the draw missed cannot pass for a sampled one.
    gl().Clear(true, false, 0x00FF00);

    // A full-screen quad: both instances, the second moved onto the left half.
    const float offset[2] = {-1, 0};
    // This program has its own block and offsets, so the fixture's SetUniform, which searches the
    // other program's members, cannot be used. gColor stays zero; the textured fragment shader
    // does not read it.
    std::vector<uint8_t> block(static_cast<size_t>(textured->blockSize), 0);
    for (const UniformBlockMember& member : textured->members) {
        if (member.name == "gOffset") {
            std::memcpy(block.data() + member.offset, offset, sizeof(offset));
        }
    }
    gl().UseProgram(*textured, block.data());
    // BindSampler is given no program, so the one it is meant for is put to use first.
    gl().BindSampler(textured->samplers[0], texture, 2, false);
    gl().BindVertexBuffer(vertices);
    gl().EnableVertexAttribute(textured->attributes.at(0).location, ValueType::Vec2, 0, 8);
    gl().Draw(indices, 6, PrimitiveType::Triangles, 2);

    // Pixel 3 has its centre at 3.5, below 8, and reads at 0.25; pixel 12 reads at 0.75. These are
    // the centres of the two texels, so linear filtering does not mix them either.
    EXPECT_EQ(Pixel(3, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(12, 8), (std::vector<uint8_t>{0, 0, 255, 255}));

    gl().BindFrameBuffer(0);
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteTexture(color);
    gl().DeleteTexture(texture);
}

TEST_F(RenderTest, VertexAttributesTakeOneToFourFloats) {
    const GLuint location = 3;
    // An attribute pointer refers to the buffer bound when it is set, so one has to be bound even
    // though nothing is drawn.
    gl().BindVertexBuffer(vertices);
    for (ValueType value : {ValueType::Float, ValueType::Vec2, ValueType::Vec3, ValueType::Vec4}) {
        // Disabled in each round, so that finding it enabled shows what this call did and not the
        // round before. `normalized` starts at 1 for the same reason.
        glDisableVertexAttribArray(location);
        gl().EnableVertexAttribute(location, value, 12, 28);
        GLint enabled = 0, size = 0, type = 0, stride = 0, normalized = 1;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        void* offset = nullptr;
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(enabled, GL_TRUE);
        EXPECT_EQ(size, GetFloatLayout(value).components);
        EXPECT_EQ(type, GL_FLOAT);
        EXPECT_EQ(stride, 28);
        EXPECT_EQ(normalized, GL_FALSE);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(offset), 12u);
    }

    LogCapture log;
    glDisableVertexAttribArray(location);
    // A matrix does not fit into one attribute. The call logs an error and sets no pointer, yet
    // the array is enabled all the same; the size of 4 below comes from the Vec4 round, the loop's
    // last.
    gl().EnableVertexAttribute(location, ValueType::Matrix, 0, 64);
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "[OpenGLAPI::EnableVertexAttribute():997]: Unhandled vertex "
                                  "attribute type"),
              1u);
    GLint enabled = 0, size = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    EXPECT_EQ(enabled, GL_TRUE);
    EXPECT_EQ(size, 4);  // the pointer set before stays
    glDisableVertexAttribArray(location);
}

TEST_F(RenderTest, MappedBuffersHoldWhatWasWritten) {
    const uint32_t values[] = {7, 8, 9, 10};
    const GLuint buffer = gl().CreateIndexBuffer(sizeof(values));
    void* mapped = gl().MapIndexBuffer(buffer);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, values, sizeof(values));
    gl().UnmapIndexBuffer();
    GLint access = 0;
    uint32_t readBack[4] = {};
    // Reads through the element array binding, so the buffer must still be bound after unmapping,
    // and it must be unmapped, as OpenGL rejects this read during an ordinary mapping.
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, sizeof(readBack), readBack);
    EXPECT_EQ(std::vector<uint32_t>(readBack, readBack + 4),
              std::vector<uint32_t>(values, values + 4));
    // Mapped a second time because the access mode is to be asked for while a mapping is in force.
    gl().MapIndexBuffer(buffer);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_ACCESS, &access);
    EXPECT_EQ(access, GL_WRITE_ONLY);
    gl().UnmapIndexBuffer();
    gl().DeleteBuffer(buffer);
}

}  // namespace
