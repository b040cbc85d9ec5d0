#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "LibraryRenderer.h"
#include "StubGraphs.h"

namespace {

struct Rgba {
    float r, g, b, a;
};

// A half-float image with a framebuffer, for feeding the blur steps and reading what they draw.
struct FloatImage {
    TextureResource* texture = nullptr;
    GLuint frameBuffer = 0;
    int width = 0;
    int height = 0;
};

// The library's post-processing passes on small images.
class PostProcessStubsTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        library = ScanSourceLibrary();
    }

    void TearDown() override {
        for (const FloatImage& image : images) {
            gl().DeleteFrameBuffer(image.frameBuffer);
            cache().DestroyTexture(image.texture);
        }
        renderer.reset();
        library.reset();
    }

    LibraryRenderer& Renderer(int width, int height) {
        renderer = std::make_unique<LibraryRenderer>(gl(), cache(), *library, width, height);
        return *renderer;
    }

    // RGBA of each pixel from `fill`, alpha 1.
    FloatImage& Image(int width, int height, const std::function<float(int x, int y)>& fill) {
        std::vector<float> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const float value = fill(x, y);
                pixels.insert(pixels.end(), {value, value, value, 1.0f});
            }
        }
        FloatImage image;
        image.width = width;
        image.height = height;
        image.texture = cache().CreateRenderTexture(width, height, TextureFormat::RGBA16F, nullptr,
                                                    false, false);
        glTextureSubImage2D(image.texture->name, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT,
                            pixels.data());
        image.frameBuffer = gl().CreateFrameBuffer(0, image.texture->name, 0, false);
        images.push_back(image);
        return images.back();
    }

    // The red channel of a w x h rectangle from the bottom left, by rows.
    std::vector<float> ReadRed(GLuint frameBuffer, int width, int height) {
        gl().BindFrameBuffer(frameBuffer);
        std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
        std::vector<float> red;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            red.push_back(pixels[i]);
        }
        return red;
    }

    // One blur step as the chain runs it: the picture in the lower-left `region` x `region` of
    // `source`, drawn into a viewport of that size of a fresh image.
    std::vector<float> BlurStep(Pass& pass, const FloatImage& source, int region) {
        FloatImage& target = Image(source.width, source.height, [](int, int) { return -1.0f; });
        gl().BindFrameBuffer(target.frameBuffer);
        gl().SetViewport(0, 0, region, region, 0, 1);
        GlobalValues values;
        values.gPPGauss = source.texture;
        values.gPPGaussPixelSize = Vec2{1.0f / source.width, 1.0f / source.height};
        values.gPPGaussRelativeSize = Vec2{static_cast<float>(region) / source.width,
                                           static_cast<float>(region) / source.height};
        renderer->DrawFullScreen(pass, values);
        return ReadRed(target.frameBuffer, region, region);
    }

    std::unique_ptr<StubLibrary> library;
    std::unique_ptr<LibraryRenderer> renderer;
    std::deque<FloatImage> images;  // references stay valid as it grows
};

// Every blur step keeps a flat picture flat: its weights sum to 1, and it never reads past the
// part of the texture that holds the picture (here the lower-left quarter; the rest is bright
// rubbish). The first step keeps only what exceeds 1, fading in softly below.
TEST_F(PostProcessStubsTest, BlurStepsKeepAFlatPictureFlat) {
    LibraryRenderer& r = Renderer(64, 64);
    struct Case {
        const char* name;
        Pass* pass;
        float value;
        float low;
        float high;
    };
    const Case cases[] = {
        {"horizontal", &r.BlurHorizontal(), 0.6f, 0.6f, 0.6f},
        {"vertical", &r.BlurVertical(), 0.6f, 0.6f, 0.6f},
        {"horizontal", &r.BlurHorizontal(), 7.5f, 7.5f, 7.5f},
        {"first, dim", &r.BlurFirst(), 0.4f, 0.0f, 0.0f},
        {"first, at the threshold", &r.BlurFirst(), 1.0f, 0.05f, 0.5f},
        {"first, bright", &r.BlurFirst(), 3.0f, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        const FloatImage& source =
            Image(32, 32, [&](int x, int y) { return x < 16 && y < 16 ? c.value : 100.0f; });
        const std::vector<float> out = BlurStep(*c.pass, source, 16);
        const float tolerance = 0.002f * std::max(1.0f, c.value);
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_GE(out[i], c.low - tolerance) << "pixel " << i;
            ASSERT_LE(out[i], c.high + tolerance) << "pixel " << i;
        }
        EXPECT_NEAR(out.front(), out.back(), tolerance);
    }
}

// A single lit pixel spreads along the step's axis only, evenly to both sides, fading with
// distance over 13 taps, and keeps its total light (the first step keeps what exceeds 1).
TEST_F(PostProcessStubsTest, ABrightPixelSpreadsSymmetrically) {
    LibraryRenderer& r = Renderer(64, 64);
    struct Case {
        const char* name;
        Pass* pass;
        bool horizontal;
        float value;
        float total;
    };
    const Case cases[] = {
        {"horizontal", &r.BlurHorizontal(), true, 1.0f, 1.0f},
        {"vertical", &r.BlurVertical(), false, 1.0f, 1.0f},
        {"first", &r.BlurFirst(), true, 5.0f, 4.0f},
    };
    constexpr int kSize = 32;
    constexpr int kCenter = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FloatImage& source = Image(kSize, kSize, [&](int x, int y) {
            return x == kCenter && y == kCenter ? c.value : 0.0f;
        });
        const std::vector<float> out = BlurStep(*c.pass, source, kSize);
        // Along the axis through the pixel, offset k from it.
        const auto along = [&](int k) {
            const int x = c.horizontal ? kCenter + k : kCenter;
            const int y = c.horizontal ? kCenter : kCenter + k;
            return out[static_cast<size_t>(y * kSize + x)];
        };
        float total = 0;
        for (int k = -kCenter; k < kCenter; ++k) {
            total += along(k);
        }
        EXPECT_NEAR(total, c.total, 0.005f * c.total);
        for (int k = 1; k <= 6; ++k) {
            EXPECT_NEAR(along(k), along(-k), 1e-4f * c.total) << k;
            EXPECT_LT(along(k), along(k - 1)) << k;
            EXPECT_GT(along(k), 0.0f) << k;
        }
        EXPECT_EQ(along(7), 0.0f);
        EXPECT_EQ(along(-7), 0.0f);
        float elsewhere = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if ((c.horizontal ? y : x) != kCenter) {
                    elsewhere += out[static_cast<size_t>(y * kSize + x)];
                }
            }
        }
        EXPECT_EQ(elsewhere, 0.0f);
    }
}

// Composite helpers: the main target filled with one grey, no bloom, the output's centre pixel.
class CompositeStubTest : public PostProcessStubsTest {
protected:
    static constexpr int kSize = 32;

    void SetUp() override {
        PostProcessStubsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Renderer(kSize, kSize);
        noBloom = &Image(kSize, kSize, [](int, int) { return 0.0f; });
    }

    GlobalValues Values(const FloatImage& bloom, float sampleCount) const {
        GlobalValues values;
        values.gGBufferSourceA = renderer->MainColor();
        values.gGBufferSampleCount = sampleCount;
        values.gPPGauss = bloom.texture;
        values.gPPGaussPixelSize = Vec2{1.0f / kSize, 1.0f / kSize};
        values.gPPGaussRelativeSize = Vec2{1, 1};
        return values;
    }

    std::vector<uint8_t> Composite(const GlobalValues& values) {
        gl().BindFrameBuffer(renderer->OutputFrameBuffer());
        gl().SetViewport(0, 0, kSize, kSize, 0, 1);
        renderer->DrawFullScreen(renderer->Composite(), values);
        return renderer->ReadOutput();
    }

    std::vector<uint8_t> CompositeOfGrey(float grey) {
        renderer->FillMain(0, 0, kSize, kSize, Vec4{grey, grey, grey, 1}, 1.0f);
        const std::vector<uint8_t> out =
            Composite(Values(*noBloom, static_cast<float>(OpenGLAPI::Get().GetSampleCount())));
        const size_t center = 4 * (kSize / 2 * kSize + kSize / 2);
        return {out.begin() + center, out.begin() + center + 4};
    }

    const FloatImage* noBloom = nullptr;
};

// Black stays black, every pixel; brighter light maps to a brighter screen until it saturates,
// and grey stays grey.
TEST_F(CompositeStubTest, BrighterLightMapsToABrighterScreen) {
    renderer->FillMain(0, 0, kSize, kSize, Vec4{0, 0, 0, 1}, 1.0f);
    const std::vector<uint8_t> black =
        Composite(Values(*noBloom, static_cast<float>(OpenGLAPI::Get().GetSampleCount())));
    for (size_t i = 0; i < black.size(); i += 4) {
        ASSERT_EQ((std::vector<uint8_t>(black.begin() + i, black.begin() + i + 4)),
                  (std::vector<uint8_t>{0, 0, 0, 255}))
            << "pixel " << i / 4;
    }

    int previous = 0;
    for (const float grey : {0.01f, 0.05f, 0.18f, 0.5f, 1.0f, 2.0f, 4.0f, 16.0f}) {
        SCOPED_TRACE(grey);
        const std::vector<uint8_t> pixel = CompositeOfGrey(grey);
        EXPECT_EQ(pixel[0], pixel[1]);
        EXPECT_EQ(pixel[1], pixel[2]);
        EXPECT_TRUE(pixel[0] > previous || previous == 255) << int(pixel[0]);
        previous = pixel[0];
    }
    EXPECT_GE(previous, 250);
    // Mid grey lands in the middle of the screen's range, not at its ends.
    const int mid = CompositeOfGrey(0.18f)[0];
    EXPECT_GT(mid, 80);
    EXPECT_LT(mid, 160);
}

// The composite averages as many samples as the renderer publishes: light in one sample of four
// counts a quarter; with one sample published only that sample counts.
TEST_F(CompositeStubTest, ItAveragesThePublishedSamples) {
    const int samples = OpenGLAPI::Get().GetSampleCount();
    if (samples < 2) {
        GTEST_SKIP() << "the driver gives one sample per pixel";
    }
    const std::vector<uint8_t> quarter = CompositeOfGrey(2.0f / samples);
    const std::vector<uint8_t> whole = CompositeOfGrey(2.0f);

    // Sample 0 alone gets 2.0, the others 0.
    renderer->FillMain(0, 0, kSize, kSize, Vec4{0, 0, 0, 1}, 1.0f);
    auto pass = std::make_shared<Pass>();
    pass->GetFaceModeSlot().GetDefault()->SetValue(0.5f);
    pass->GetBlendingSlot().GetDefault()->SetValue(1.0f);
    pass->GetVertexShaderSlot().Connect(library->GetStub(LibraryStub::kFullScreen));
    pass->GetFragmentShaderSlot().Connect(
        MakeStub(":name \"two\"\n:output vec4 GBufferTargetA\n"
                 "SHADER {\n  GBufferTargetA = vec4(2.0, 2.0, 2.0, 1.0);\n}\n"));
    gl().BindFrameBuffer(renderer->MainFrameBuffer());
    gl().SetViewport(0, 0, kSize, kSize, 0, 1);
    glEnable(GL_SAMPLE_MASK);
    glSampleMaski(0, 1);
    renderer->DrawFullScreen(*pass, GlobalValues());
    glDisable(GL_SAMPLE_MASK);

    const size_t center = 4 * (kSize / 2 * kSize + kSize / 2);
    for (const auto& [count, expected] :
         {std::pair{static_cast<float>(samples), quarter}, std::pair{1.0f, whole}}) {
        SCOPED_TRACE(count);
        const std::vector<uint8_t> out = Composite(Values(*noBloom, count));
        EXPECT_PRED2(NearPixels,
                     (std::vector<uint8_t>(out.begin() + center, out.begin() + center + 4)),
                     expected);
    }
}

// Through the whole chain: a small, very bright spot on black blooms into its surroundings,
// evenly in every direction, and the light fades out within the blur's reach. The image is
// wide enough for one halving, so the blur runs on the reduced copy.
TEST_F(PostProcessStubsTest, ABrightSpotBloomsIntoItsSurroundings) {
    constexpr int kWidth = 512, kHeight = 128;
    LibraryRenderer& r = Renderer(kWidth, kHeight);
    r.FillMain(0, 0, kWidth, kHeight, Vec4{0, 0, 0, 1}, 1.0f);
    r.FillMain(254, 62, 4, 4, Vec4{40, 40, 40, 1}, 1.0f);  // pixels 254..257, 62..65
    GlobalValues values;
    values.gGBufferSampleCount = static_cast<float>(OpenGLAPI::Get().GetSampleCount());
    r.PostProcess(values);
    EXPECT_TRUE(r.SaveOutput("bloom_spot"));
    const std::vector<uint8_t> out = r.ReadOutput();
    const auto at = [&](int x, int y) { return static_cast<int>(out[4 * (y * kWidth + x)]); };

    EXPECT_EQ(at(255, 63), 255);
    for (int k = 2; k <= 8; k += 2) {
        SCOPED_TRACE(k);
        EXPECT_GT(at(253 - k, 63), 0);
        EXPECT_NEAR(at(253 - k, 63), at(258 + k, 63), 1);
        EXPECT_NEAR(at(255, 61 - k), at(255, 66 + k), 1);
        EXPECT_LT(at(253 - k, 63), at(253 - k + 2, 63) + (k == 2 ? 256 : 0));
    }
    EXPECT_EQ(at(200, 63), 0);
    EXPECT_EQ(at(255, 10), 0);
}

// Depth of field on a 96 x 270 image (a quarter of 1080 lines, so blur radii are a quarter of
// their 1080-line size) with the camera's projection; everything is filled straight into the
// multisampled main target.
class DepthOfFieldStubTest : public PostProcessStubsTest {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 270;

    void SetUp() override {
        PostProcessStubsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Renderer(kWidth, kHeight);
        values.gGBufferSampleCount = static_cast<float>(OpenGLAPI::Get().GetSampleCount());
        values.gPPDofFocusDistance = 10;
        values.gPPDofBlur = 24;
        Project(1.0f, 1000.0f);
    }

    void Project(float nearPlane, float farPlane) {
        values.gProjection =
            Perspective(1.0471976f, farPlane, nearPlane, static_cast<float>(kWidth) / kHeight);
    }

    // The depth-buffer value of a point `distance` in front of the camera.
    float DepthAt(float distance) const {
        const Matrix& p = values.gProjection;
        const float ndc = (p.At(2, 2) * -distance + p.At(2, 3)) / distance;
        return ndc * 0.5f + 0.5f;
    }

    // Columns alternately 0 and 1, left half at `left`, right half at `right` distance.
    void Stripes(float left, float right) {
        for (int x = 0; x < kWidth; ++x) {
            const float grey = static_cast<float>(x % 2);
            renderer->FillMain(x, 0, 1, kHeight, Vec4{grey, grey, grey, 1},
                               DepthAt(x < kWidth / 2 ? left : right));
        }
    }

    // RGB of the depth-of-field pass's output at a pixel.
    Rgba At(int x, int y) const {
        const float* p = &out[4 * static_cast<size_t>(y * kWidth + x)];
        return Rgba{p[0], p[1], p[2], p[3]};
    }

    void Draw() {
        renderer->DrawDepthOfField(values);
        out = renderer->ReadAuxiliary();
    }

    GlobalValues values;
    std::vector<float> out;
};

// What lies at the focus distance stays exactly as it was, whatever the camera's near and far
// planes; what lies at twice the distance is blurred over several pixels; a blur setting of 0
// leaves everything sharp.
TEST_F(DepthOfFieldStubTest, OnlyWhatIsOutOfFocusBlurs) {
    struct Case {
        float nearPlane;
        float farPlane;
        float blur;
        bool rightBlurred;
    };
    const Case cases[] = {
        {1.0f, 1000.0f, 24.0f, true},
        {0.1f, 50.0f, 24.0f, true},
        {1.0f, 1000.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nearPlane) + " .. " + std::to_string(c.farPlane) + ", blur " +
                     std::to_string(c.blur));
        Project(c.nearPlane, c.farPlane);
        values.gPPDofBlur = c.blur;
        Stripes(10.0f, 20.0f);
        Draw();
        for (int y = 8; y < kHeight - 8; y += 16) {
            for (int x = 0; x < kWidth / 2 - 8; ++x) {
                ASSERT_NEAR(At(x, y).r, static_cast<float>(x % 2), 1e-3f) << x << ", " << y;
            }
            // Short of the edge, where the taps beyond it repeat the last column.
            for (int x = kWidth / 2 + 8; x < kWidth - 4; ++x) {
                if (c.rightBlurred) {
                    ASSERT_GT(At(x, y).r, 0.25f) << x << ", " << y;
                    ASSERT_LT(At(x, y).r, 0.75f) << x << ", " << y;
                } else {
                    ASSERT_NEAR(At(x, y).r, static_cast<float>(x % 2), 1e-3f) << x << ", " << y;
                }
            }
        }
    }
}

// A sharp red square in front of a far, blurred blue background: the background gathers no red
// from the square (no halo), the square keeps its colour and edges.
TEST_F(DepthOfFieldStubTest, SharpForegroundDoesNotBleedIntoBlurredBackground) {
    renderer->FillMain(0, 0, kWidth, kHeight, Vec4{0, 0, 1, 1}, DepthAt(500.0f));
    constexpr int kLeft = 38, kBottom = 125, kSide = 20;
    renderer->FillMain(kLeft, kBottom, kSide, kSide, Vec4{1, 0, 0, 1}, DepthAt(10.0f));
    Draw();
    for (int y = kBottom - 6; y < kBottom + kSide + 6; ++y) {
        for (int x = kLeft - 6; x < kLeft + kSide + 6; ++x) {
            const bool inside =
                x >= kLeft && x < kLeft + kSide && y >= kBottom && y < kBottom + kSide;
            const Rgba pixel = At(x, y);
            if (inside) {
                ASSERT_NEAR(pixel.r, 1.0f, 1e-3f) << x << ", " << y;
                ASSERT_NEAR(pixel.b, 0.0f, 1e-3f) << x << ", " << y;
            } else {
                ASSERT_LT(pixel.r, 0.01f) << x << ", " << y;
                ASSERT_NEAR(pixel.b, 1.0f, 0.01f) << x << ", " << y;
            }
        }
    }
}

}  // namespace
