#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "LibraryRenderer.h"
#include "graph/Evaluate.h"
#include "render/CubeMeshNode.h"

namespace {

struct Rgb {
    float r, g, b;
};

std::shared_ptr<CubeMeshNode> MakeBox(const Vec3& halfSize) {
    auto box = std::make_shared<CubeMeshNode>();
    box->SizeX().GetDefault()->SetValue(halfSize.x);
    box->SizeY().GetDefault()->SetValue(halfSize.y);
    box->SizeZ().GetDefault()->SetValue(halfSize.z);
    Evaluate(box);
    return box;
}

Matrix Place(const Vec3& at, float turnY = 0.0f) {
    return Multiply(Translation(at), RotationAxisAngle(turnY, Vec3{0, 1, 0}));
}

// The eye of a camera matrix made of a rotation R and a translation t: -transpose(R) t.
Vec3 EyeOf(const Matrix& camera) {
    Vec3 eye;
    for (int r = 0; r < 3; ++r) {
        const float t = camera.At(r, 3);
        eye.x -= camera.At(r, 0) * t;
        eye.y -= camera.At(r, 1) * t;
        eye.z -= camera.At(r, 2) * t;
    }
    return eye;
}

Vec3 Scaled(const Vec3& v, float s) {
    return Vec3{v.x * s, v.y * s, v.z * s};
}

// A 2 x 2 x 2 cube standing on the middle of a wide floor whose top is at y = 0, seen from the
// front right and above; the sun is behind on the right, so the cube's shadow falls to the front
// left, where the camera sees it. Materials start with every parameter at 0 but the colour.
//
//        light (1, 2, -1)
//            \     +---+
//   shadow    \    |   |  cube
//   ..........  \  |   |
//   ====================== floor
class SolidStubsTest : public GLTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        library = ScanSourceLibrary();
        renderer = std::make_unique<LibraryRenderer>(gl(), cache(), *library, kWidth, kHeight);
        floorMesh = MakeBox(Vec3{8, 0.05f, 8});
        cubeMesh = MakeBox(Vec3{1, 1, 1});
        floor = std::make_unique<SolidMaterialStubs>(*library);
        cube = std::make_unique<SolidMaterialStubs>(*library);
        floor->Set("Color", kFloorColor);
        cube->Set("Color", kCubeColor);
        camera.target = Vec3{0, 0.5f, 0};
        camera.distance = 12;
        camera.orientation = Vec3{0.6f, -0.4f, 0};
        sky.direction = Vec3{1, 2, -1};
        sky.color = Vec3{1, 1, 1};
        sky.ambient = 0;
    }

    void TearDown() override {
        floor.reset();
        cube.reset();
        renderer.reset();
        library.reset();
    }

    std::vector<SceneObject> Objects() const {
        return {{floorMesh->GetMesh(), Place(Vec3{0, -0.05f, 0}), floor->pass.get()},
                {cubeMesh->GetMesh(), Place(Vec3{0, 1, 0}), cube->pass.get()}};
    }

    // Draws the scene; `At` then reads the light that reached a world point.
    void Draw(const std::vector<SceneObject>& objects) {
        values = renderer->DrawScene(camera, sky, objects);
        light = renderer->ReadScene(0);
        second = renderer->ReadScene(1);
    }

    // The light on the pixel of a world point. The second output's distance to the eye tells
    // whether the pixel shows that point or something in front of it.
    Rgb At(const Vec3& point) const {
        const Vec2 pixel = renderer->PixelOf(values, point);
        const int x = static_cast<int>(pixel.x);
        const int y = static_cast<int>(pixel.y);
        if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
            ADD_FAILURE() << "off screen";
            return Rgb{-1, -1, -1};
        }
        const size_t at = 4 * static_cast<size_t>(y * kWidth + x);
        EXPECT_NEAR(second[at + 3], Length(point - EyeOf(values.gCamera)), 0.15f) << "hidden";
        return Rgb{light[at], light[at + 1], light[at + 2]};
    }

    // The world normal the second output holds for a world point's pixel.
    Vec3 NormalAt(const Vec3& point) const {
        const Vec2 pixel = renderer->PixelOf(values, point);
        const size_t at =
            4 * static_cast<size_t>(static_cast<int>(pixel.y) * kWidth + static_cast<int>(pixel.x));
        return Vec3{second[at], second[at + 1], second[at + 2]};
    }

    const Vec3 kFloorColor{0.5f, 0.4f, 0.3f};
    const Vec3 kCubeColor{0.6f, 0.3f, 0.2f};
    std::unique_ptr<StubLibrary> library;
    std::unique_ptr<LibraryRenderer> renderer;
    std::shared_ptr<CubeMeshNode> floorMesh;
    std::shared_ptr<CubeMeshNode> cubeMesh;
    std::unique_ptr<SolidMaterialStubs> floor;
    std::unique_ptr<SolidMaterialStubs> cube;
    OrbitCamera camera;
    SkyLight sky;
    GlobalValues values;
    std::vector<float> light;
    std::vector<float> second;
};

void ExpectNear(const Rgb& actual, const Vec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.r, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.z, tolerance) << what;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what) {
    ExpectNear(Rgb{actual.x, actual.y, actual.z}, expected, tolerance, what);
}

Rgb Minus(const Rgb& a, const Rgb& b) {
    return Rgb{a.r - b.r, a.g - b.g, a.b - b.b};
}

float Sum(const Rgb& c) {
    return c.r + c.g + c.b;
}

}  // namespace

// Without ambient light and with every other parameter at 0, a surface receives its colour times
// the cosine towards the sun where the sun reaches it, and nothing where it does not: in the
// cube's shadow, on faces turned away, and right beside the cube's foot on the shadow side.
TEST_F(SolidStubsTest, TheSunLightsFacesTowardsItAndTheCubeCastsAShadow) {
    Draw(Objects());
    const Vec3 towardsSun = Normalize(sky.direction);
    ExpectNear(At(Vec3{2.5f, 0, 2.5f}), Scaled(kFloorColor, towardsSun.y), 0.01f, "lit floor");
    ExpectNear(At(Vec3{0.2f, 2, 0.3f}), Scaled(kCubeColor, towardsSun.y), 0.01f, "cube top");
    ExpectNear(At(Vec3{1, 1, 0.3f}), Scaled(kCubeColor, towardsSun.x), 0.01f, "cube +x side");
    ExpectNear(At(Vec3{0.2f, 1, 1}), Vec3{}, 0.001f, "cube front, turned away");
    ExpectNear(NormalAt(Vec3{2.5f, 0, 2.5f}), Vec3{0, 1, 0}, 0.01f, "floor normal");
    ExpectNear(NormalAt(Vec3{1, 1, 0.3f}), Vec3{1, 0, 0}, 0.01f, "cube +x normal");
    ExpectNear(At(Vec3{-1.6f, 0, 0.5f}), Vec3{}, 0.001f, "floor in the shadow");
    // No gap between the cube and its shadow: 0.1 in front of the foot is mostly dark.
    EXPECT_LT(Sum(At(Vec3{-0.5f, 0, 1.1f})), 0.3f * Sum(At(Vec3{2.5f, 0, 2.5f}))) << "at the foot";
    renderer->PostProcess(values);
    EXPECT_TRUE(renderer->SaveOutput("solid_sun_and_shadow"));

    // No acne: the lit floor is lit evenly everywhere.
    for (float x = 1.5f; x <= 4.0f; x += 0.5f) {
        for (float z = 1.0f; z <= 4.0f; z += 0.5f) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
            ExpectNear(At(Vec3{x, 0, z}), Scaled(kFloorColor, towardsSun.y), 0.01f, "lit floor");
        }
    }
}

// Ambient light comes from a brighter sky above and a darker ground below, a little brighter on
// the sun's side: it reaches into the shadow, and the faces the sun does not reach keep apart.
TEST_F(SolidStubsTest, AmbientLightFillsShadowsAndKeepsShapes) {
    const Vec3 floorUp{2.5f, 0, 2.5f}, inShadow{-1.6f, 0, 0.5f};
    const Vec3 sunSide{1, 1, 0.3f}, turnedAway{0.2f, 1, 1};
    Draw(Objects());
    const Rgb directAt[] = {At(floorUp), At(inShadow), At(sunSide), At(turnedAway)};
    sky.ambient = 1;
    Draw(Objects());
    const Rgb ambient[] = {Minus(At(floorUp), directAt[0]), Minus(At(inShadow), directAt[1]),
                           Minus(At(sunSide), directAt[2]), Minus(At(turnedAway), directAt[3])};
    // Per unit of surface colour (the floor and the cube differ), by the red channel.
    const float floorUpLevel = ambient[0].r / kFloorColor.x;
    const float shadowLevel = ambient[1].r / kFloorColor.x;
    const float sunSideLevel = ambient[2].r / kCubeColor.x;
    const float awayLevel = ambient[3].r / kCubeColor.x;
    EXPECT_GT(shadowLevel, 0.1f);
    EXPECT_NEAR(shadowLevel, floorUpLevel, 0.01f) << "the same sky above both";
    EXPECT_GT(floorUpLevel, sunSideLevel);
    EXPECT_GT(sunSideLevel, awayLevel);
    EXPECT_GT(awayLevel, 0.05f);
    // The sky is bluer than the sun's own colour, here white.
    EXPECT_GT(ambient[0].b / kFloorColor.z, floorUpLevel);
}

// Without sun or ambient only self-illumination shows: the colour, or the texture tinted by it,
// times "Glow". Highlight and rim answer the light, so they add nothing in the dark. A texture
// is read as sRGB; without one the flat colour is used.
TEST_F(SolidStubsTest, InTheDarkOnlyGlowShows) {
    const uint8_t texel[] = {47, 94, 188, 255};  // blue first: R 188, G 94, B 47
    auto pixels = std::make_unique<uint8_t[]>(4);
    std::copy(texel, texel + 4, pixels.get());
    TextureResource* texture =
        cache().CreateTextureFromPixels(1, 1, TextureFormat::RGBA8, std::move(pixels));
    const auto linear = [](int value) { return std::pow(value / 255.0f, 2.2f); };
    const Vec3 textured{linear(188), linear(94), linear(47)};

    struct Case {
        const char* name;
        Vec3 color;
        float glow;
        bool withTexture;
        float shine;  // Specular, Rim and Gloss
        Vec3 expected;
    };
    const Case cases[] = {
        {"glowing colour", {0.6f, 0.3f, 0.2f}, 2.0f, false, 0.0f, {1.2f, 0.6f, 0.4f}},
        {"black does not glow", {0, 0, 0}, 5.0f, false, 0.0f, {0, 0, 0}},
        {"texture as it is", {0, 0, 0}, 1.0f, true, 0.0f, textured},
        {"tinted texture",
         {0.5f, 1.0f, 0.25f},
         2.0f,
         true,
         0.0f,
         {textured.x, textured.y * 2, textured.z * 0.5f}},
        {"shine needs light", {1, 1, 1}, 0.0f, false, 1.0f, {0, 0, 0}},
    };
    sky.color = Vec3{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor = std::make_unique<SolidMaterialStubs>(*library);
        ASSERT_TRUE(floor->Set("Color", c.color));
        ASSERT_TRUE(floor->Set("Glow", c.glow));
        for (const char* param : {"Specular", "Rim", "Gloss"}) {
            ASSERT_TRUE(floor->Set(param, c.shine));
        }
        if (c.withTexture) {
            ASSERT_TRUE(floor->SetTexture("Texture", texture));
        }
        LogCapture log;
        Draw(Objects());
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();
        ExpectNear(At(Vec3{2.5f, 0, 2.5f}), c.expected, 0.01f, "floor");
    }
    floor.reset();
    cache().DestroyTexture(texture);
}

// A mesh without normals (position only) is lit by its faces' own normals and still receives
// the shadow.
TEST_F(SolidStubsTest, AMeshWithoutNormalsIsLitByItsFaces) {
    const float corners[] = {-8, 0, -8, 8, 0, -8, -8, 0, 8, 8, 0, 8};
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};  // clockwise seen from above
    GpuMesh* quad = cache().CreateMesh();
    quad->Init(cache().GetVertexFormat(1), 4);
    quad->SetVertices(corners);
    quad->SetIndexCount(6);
    quad->SetIndices(indices);

    Draw({{quad, Identity(), floor->pass.get()},
          {cubeMesh->GetMesh(), Place(Vec3{0, 1, 0}), cube->pass.get()}});
    const float sunHeight = Normalize(sky.direction).y;
    ExpectNear(At(Vec3{2.5f, 0, 2.5f}), Scaled(kFloorColor, sunHeight), 0.01f, "lit");
    ExpectNear(At(Vec3{-1.6f, 0, 0.5f}), Vec3{}, 0.001f, "in the shadow");
    ExpectNear(NormalAt(Vec3{2.5f, 0, 2.5f}), Vec3{0, 1, 0}, 0.01f, "face normal");
    cache().DestroyMesh(quad);
}

// The look as a demo shows it, 640 x 360 through the whole chain: a red lacquered cube on a dark
// floor under a warm sun from behind, a glowing lamp beside it, a blue box far behind and one
// near the camera. The lamp blooms onto the floor around it; depth of field focused on the cube
// leaves it sharp and softens the near box.
TEST_F(SolidStubsTest, TheDemoLook) {
    constexpr int kLookWidth = 640, kLookHeight = 360;
    LibraryRenderer look(gl(), cache(), *library, kLookWidth, kLookHeight);
    auto lampMesh = MakeBox(Vec3{0.2f, 0.2f, 0.2f});
    floorMesh = MakeBox(Vec3{10, 0.1f, 10});
    SolidMaterialStubs lamp(*library), boxes(*library);
    floor->Set("Color", Vec3{0.2f, 0.21f, 0.24f});
    floor->Set("Gloss", 0.3f);
    floor->Set("Specular", 0.3f);
    cube->Set("Color", Vec3{0.8f, 0.18f, 0.08f});
    cube->Set("Gloss", 0.7f);
    cube->Set("Specular", 0.6f);
    cube->Set("Rim", 0.4f);
    lamp.Set("Color", Vec3{1.0f, 0.55f, 0.2f});
    boxes.Set("Color", Vec3{0.15f, 0.35f, 0.8f});
    boxes.Set("Gloss", 0.5f);
    boxes.Set("Specular", 0.5f);
    boxes.Set("Rim", 0.3f);
    const Vec3 lampAt{-2.2f, 0.6f, 1.6f};
    const std::vector<SceneObject> objects = {
        {floorMesh->GetMesh(), Place(Vec3{0, -0.1f, 0}), floor->pass.get()},
        {cubeMesh->GetMesh(), Place(Vec3{0, 1, 0}, 0.6f), cube->pass.get()},
        {lampMesh->GetMesh(), Place(lampAt, 0.3f), lamp.pass.get()},
        {cubeMesh->GetMesh(), Place(Vec3{-3.5f, 1, -6}, -0.4f), boxes.pass.get()},
        {cubeMesh->GetMesh(), Place(Vec3{-2.0f, 1, 5.5f}, 0.9f), boxes.pass.get()},
    };
    camera.target = Vec3{0, 0.8f, 0};
    camera.distance = 11;
    camera.orientation = Vec3{0.35f, -0.45f, 0};
    sky.direction = Vec3{-0.7f, 1.0f, -0.3f};
    sky.color = Vec3{1.3f, 1.22f, 1.08f};
    sky.ambient = 0.3f;

    const auto frame = [&](float glow, float depthOfField, const char* name) {
        lamp.Set("Glow", glow);
        GlobalValues lookValues = look.DrawScene(camera, sky, objects);
        lookValues.gPPDofEnabled = depthOfField;
        lookValues.gPPDofFocusDistance = camera.distance;
        lookValues.gPPDofBlur = 10;
        look.PostProcess(lookValues);
        EXPECT_TRUE(look.SaveOutput(name));
        values = lookValues;
        return look.ReadOutput();
    };
    const std::vector<uint8_t> dim = frame(0.5f, 0, "look_without_glow");
    const std::vector<uint8_t> sharp = frame(6, 0, "look");
    const std::vector<uint8_t> soft = frame(6, 1, "look_depth_of_field");
    const auto at = [&](const std::vector<uint8_t>& image, const Vec3& point) {
        const Vec2 pixel = look.PixelOf(values, point);
        const size_t i =
            4 * (static_cast<size_t>(pixel.y) * kLookWidth + static_cast<size_t>(pixel.x));
        return static_cast<int>(image[i]) + image[i + 1] + image[i + 2];
    };

    // Bloom: the floor beside the lamp gains light only from the lamp's glow.
    const Vec3 besideLamp{lampAt.x - 0.6f, 0, lampAt.z};
    EXPECT_GT(at(sharp, besideLamp), at(dim, besideLamp) + 30);
    const Vec3 farFloor{3, 0, -2};
    EXPECT_NEAR(at(sharp, farFloor), at(dim, farFloor), 3);
    // Depth of field: the cube in focus keeps its pixels, the near box's edge softens.
    const Vec3 cubeFace{0.3f, 1.2f, 0.9f};
    EXPECT_NEAR(at(soft, cubeFace), at(sharp, cubeFace), 3);
    // Pixels that changed within the near box's outline on screen, widened by a few pixels.
    int left = kLookWidth, right = 0, bottom = kLookHeight, top = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 offset{corner & 1 ? 1.5f : -1.5f, corner & 2 ? 2.0f : 0.0f,
                          corner & 4 ? 1.5f : -1.5f};
        const Vec2 pixel = look.PixelOf(values, Vec3{-2.0f + offset.x, offset.y, 5.5f + offset.z});
        left = std::min(left, static_cast<int>(pixel.x));
        right = std::max(right, static_cast<int>(pixel.x));
        bottom = std::min(bottom, static_cast<int>(pixel.y));
        top = std::max(top, static_cast<int>(pixel.y));
    }
    int changed = 0;
    for (int y = std::max(bottom, 0); y <= std::min(top, kLookHeight - 1); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, kLookWidth - 1); ++x) {
            const size_t i = 4 * (static_cast<size_t>(y) * kLookWidth + x);
            changed += std::abs(soft[i] - sharp[i]) + std::abs(soft[i + 2] - sharp[i + 2]) > 8;
        }
    }
    EXPECT_GT(changed, 200);
}
