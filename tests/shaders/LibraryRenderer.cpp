/*
 * Draws small test scenes with the library's shader stubs and reads the pixels back. DrawScene
 * fills one GlobalValues in two steps, first from the sky light into the shadow target, then from
 * the camera into the main target, and returns it. The caller passes that result on to PixelOf,
 * PostProcess or DrawDepthOfField. The post-processing calls work on whatever the main target
 * holds, so a scene or FillMain comes before them, and ReadOutput after them. Every draw first
 * evaluates its pass and is skipped when that leaves no program.
 */
#include "LibraryRenderer.h"

#include "GLTestContext.h"
#include "PngFile.h"
#include "StubGraphs.h"
#include "graph/Evaluate.h"
#include "shaders/StubScan.h"

namespace {

constexpr float kCullNone = 0.5f;
constexpr float kCullFront = 0.0f;
constexpr float kBlendNone = 1.0f;

// Gives a material a node of its own with the library stub's text, so that setting a parameter on
// it does not touch the library's node or another material.
std::shared_ptr<StubNode> OwnStub(StubLibrary& library, const char* name) {
    auto stub = std::make_shared<StubNode>();
    const auto& text = *library.GetStub(name)->GetSourceSlot().Get();
    stub->GetSourceSlot().GetDefault()->SetValue(text);
    return stub;
}

template <ValueType N>
bool SetParam(StubNode& stub, const std::string& param, const ValueOf<N>& value) {
    // A slot of another value type casts to null, so a wrong type is reported just like a missing
    // parameter.
    auto* slot = dynamic_cast<ValueSlot<N>*>(stub.FindSlot(param));
    if (slot == nullptr) {
        return false;
    }
    slot->GetDefault()->SetValue(value);
    return true;
}

// The point p transformed by m, divided by w.
Vec3 Project(const Matrix& m, const Vec3& p) {
    float out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = m.At(r, 0) * p.x + m.At(r, 1) * p.y + m.At(r, 2) * p.z + m.At(r, 3);
    }
    return Vec3{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

const Vec3 kXAxis{1, 0, 0};
const Vec3 kYAxis{0, 1, 0};

// The largest picture a renderer composites onto the window, before any test opens the shared
// context.
const bool windowSized = (GLTestContext::RequestWindowSize(640, 360), true);

}  // namespace

std::unique_ptr<StubLibrary> ScanSourceLibrary() {
    auto library = std::make_unique<StubLibrary>();
    ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", *library);
    return library;
}

// The pass connects to the library's own nodes, unlike SolidMaterialStubs, so passes made from the
// same stub share its parameters. Connecting the vertex stub builds the pass while the fragment
// stub is still absent; a caller that checks the log builds the source again.
std::shared_ptr<Pass> MakeLibraryPass(StubLibrary& library, const char* vertex,
                                      const char* fragment, float faceMode, float blending) {
    auto pass = std::make_shared<Pass>();
    pass->GetFaceModeSlot().GetDefault()->SetValue(faceMode);
    pass->GetBlendingSlot().GetDefault()->SetValue(blending);
    pass->GetVertexShaderSlot().Connect(library.GetStub(vertex));
    pass->GetFragmentShaderSlot().Connect(library.GetStub(fragment));
    return pass;
}

namespace {

// As the post-processor makes its full-screen passes: no culling, no blending, no depth test (the
// window's framebuffer has a depth buffer).
std::shared_ptr<Pass> FullScreenPass(StubLibrary& library, const char* fragment) {
    auto pass = MakeLibraryPass(library, LibraryStub::kFullScreen, fragment, kCullNone, kBlendNone);
    pass->SetDepthTest(false);
    return pass;
}

}  // namespace

SolidMaterialStubs::SolidMaterialStubs(StubLibrary& library)
    : vertex(OwnStub(library, LibraryStub::kSolidVertex)),
      fragment(OwnStub(library, LibraryStub::kSolidFragment)),
      pass(std::make_shared<Pass>()) {
    pass->GetFaceModeSlot().GetDefault()->SetValue(kCullFront);
    pass->GetBlendingSlot().GetDefault()->SetValue(kBlendNone);
    pass->GetVertexShaderSlot().Connect(vertex);
    pass->GetFragmentShaderSlot().Connect(fragment);
}

SolidMaterialStubs::~SolidMaterialStubs() = default;

bool SolidMaterialStubs::Set(const std::string& param, float value) {
    return SetParam<ValueType::Float>(*fragment, param, value);
}

bool SolidMaterialStubs::Set(const std::string& param, const Vec3& value) {
    return SetParam<ValueType::Vec3>(*fragment, param, value);
}

bool SolidMaterialStubs::SetTexture(const std::string& param, TextureResource* texture) {
    auto node = MakeValueNode<ValueType::Texture>(texture);
    // Holding the node here keeps it alive as long as the material.
    values.push_back(node);
    return ConnectParam(*fragment, param, node);
}

LibraryRenderer::LibraryRenderer(OpenGLAPI& gl, ResourceCache& cache, StubLibrary& library,
                                 int width, int height)
    : gl(gl),
      cache(cache),
      width(width),
      height(height),
      targets(Vec2{static_cast<float>(width), static_cast<float>(height)}) {
    using namespace LibraryStub;
    blurFirst = FullScreenPass(library, kBlurFirst);
    blurHorizontal = FullScreenPass(library, kBlurHorizontal);
    blurVertical = FullScreenPass(library, kBlurVertical);
    composite = FullScreenPass(library, kComposite);

    // Four vertices of five floats: a position in clip space, then a texture coordinate running
    // from 0 to 1 as the position runs from -1 to 1. The two triangles share the edge between
    // vertices 1 and 2 and wind the same way.
    const float corners[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    quad = cache.CreateMesh();
    quad->Init(cache.GetVertexFormat(3), 4);
    quad->SetVertices(corners);
    quad->SetIndexCount(6);
    quad->SetIndices(indices);

    mainSecond =
        cache.CreateRenderTexture(width, height, TextureFormat::RGBA16F, nullptr, true, false);
    const GLuint main = targets.MainFramebuffer();
    glNamedFramebufferTexture(main, GL_COLOR_ATTACHMENT1, mainSecond->name, 0);
    const GLenum outputs[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // A framebuffer object starts with attachment 0 as its only draw buffer, so a fragment
    // shader's second output would be dropped without this list.
    glNamedFramebufferDrawBuffers(main, 2, outputs);
}

LibraryRenderer::~LibraryRenderer() {
    // Unbinds first, so that the main framebuffer is not the bound one while its second texture is
    // destroyed. The cache must outlive the renderer.
    gl.BindFrameBuffer(0);
    cache.DestroyTexture(mainSecond);
    cache.DestroyMesh(quad);
}

GlobalValues LibraryRenderer::DrawScene(const OrbitCamera& camera, const SkyLight& sky,
                                        const std::vector<SceneObject>& objects) {
    GlobalValues values;
    DrawShadowPass(values, camera, sky, objects);
    DrawVisiblePass(values, camera, objects);
    return values;
}

void LibraryRenderer::DrawShadowPass(GlobalValues& values, const OrbitCamera& camera,
                                     const SkyLight& sky, const std::vector<SceneObject>& objects) {
    targets.BindShadow(values);
    gl.Clear(true, true, 0xFF00FF);
    const Vec3 towardsLight = Normalize(sky.direction);
    const Matrix look = LookAt(-towardsLight, Vec3{}, kYAxis);
    // Moving the camera's target to the origin makes the shadow box follow the camera. Across the
    // light, a box of 30 by 30 covers 60 by 60 units around the target.
    values.gCamera = Multiply(look, Translation(-camera.target));
    const Vec3 box = sky.shadowBox;
    values.gProjection = Orthographic(-box.x, -box.y, box.x, box.y, -box.z, box.z);
    values.gWorld = Identity();
    // Saved under the skylight names because the visible pass overwrites gProjection and gCamera,
    // while its objects still need the light's matrices.
    values.gSkylightProjection = values.gProjection;
    values.gSkylightCamera = values.gCamera;
    values.gSkylightDirection = sky.direction;
    values.gSkylightColor = sky.color;
    values.gSkylightAmbient = sky.ambient;
    values.gSkylightSpread = sky.spread;
    values.gSkylightSampleSpread = sky.sampleSpread;
    for (const SceneObject& object : objects) {
        DrawObject(object, *post.GetShadowPass(), values);
    }
}

void LibraryRenderer::DrawVisiblePass(GlobalValues& values, const OrbitCamera& camera,
                                      const std::vector<SceneObject>& objects) {
    targets.BindMain(values);
    gl.Clear(true, true, 0x000000);
    values.gWorld = Identity();
    // The far plane is passed before the near one. The cast keeps the aspect ratio fractional: 640
    // by 360 gives about 1.78, where integer division would give 1.
    values.gProjection = Perspective(camera.fieldOfView, camera.farPlane, camera.nearPlane,
                                     static_cast<float>(width) / height);
    // The rightmost matrix applies first: the target moves to the origin, the world turns about y,
    // then about x, and is pushed back. With a distance of 10 the target ends up at (0, 0, -10).
    values.gCamera = Multiply(Multiply(Multiply(Translation(Vec3{0, 0, -camera.distance}),
                                                RotationAxisAngle(camera.orientation.x, kXAxis)),
                                       RotationAxisAngle(camera.orientation.y, kYAxis)),
                              Translation(-camera.target));
    // Set once the shadow draws are over, since sampling a texture that is being rendered to is
    // undefined.
    values.gSkylightTexture = targets.ShadowDepth();
    for (const SceneObject& object : objects) {
        DrawObject(object, *object.solid, values);
    }
}

// Takes the values by copy, so one object's matrices never reach the next object or the values
// DrawScene returns. A null mesh is skipped, but a visible object needs a solid pass.
void LibraryRenderer::DrawObject(const SceneObject& object, Pass& pass, GlobalValues values) {
    values.gWorld = object.world;
    values.gView = Multiply(values.gCamera, values.gWorld);
    values.gTransformation = Multiply(values.gProjection, values.gView);
    values.gSkylightTransformation =
        Multiply(values.gSkylightProjection, Multiply(values.gSkylightCamera, values.gWorld));
    Evaluate(&pass);
    if (!pass.HasProgram() || object.mesh == nullptr) {
        return;
    }
    pass.Apply(values);
    object.mesh->Draw(pass.GetAttributes(), 1, PrimitiveType::Triangles);
}

// Leaves gWorld out, so the point must be in world space. The camera's target projects to (0, 0),
// which in a 640 by 360 picture is pixel (320, 180).
Vec2 LibraryRenderer::PixelOf(const GlobalValues& values, const Vec3& point) const {
    const Vec3 ndc = Project(Multiply(values.gProjection, values.gCamera), point);
    return Vec2{(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height};
}

std::vector<float> LibraryRenderer::ReadScene(int attachment) {
    return Resolve(targets.MainFramebuffer(), attachment);
}

std::vector<float> LibraryRenderer::ReadAuxiliary() {
    return Resolve(targets.AuxiliaryFramebuffer(), 0);
}

// glReadPixels cannot read a multisampled framebuffer, so the attachment is first blitted into the
// secondary target, whose previous contents are lost.
std::vector<float> LibraryRenderer::Resolve(GLuint frameBuffer, int attachment) {
    const GLuint resolved = targets.SecondaryFramebuffer();
    const GLenum buffer = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment);
    glNamedFramebufferReadBuffer(frameBuffer, buffer);
    gl.BlitFrameBuffer(frameBuffer, resolved, 0, 0, width, height, 0, 0, width, height);
    // The read buffer is part of the framebuffer's state; left on attachment 1, it would make
    // later blits from this framebuffer copy the wrong picture.
    glNamedFramebufferReadBuffer(frameBuffer, GL_COLOR_ATTACHMENT0);
    gl.BindFrameBuffer(resolved);
    // Pixel (x, y) starts at (y * width + x) * 4; in a picture 64 wide, pixel (2, 1) starts at
    // 264.
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

void LibraryRenderer::DrawFullScreen(Pass& pass, const GlobalValues& values) {
    Evaluate(&pass);
    if (!pass.HasProgram()) {
        return;
    }
    pass.Apply(values);
    quad->Draw(pass.GetAttributes(), 1, PrimitiveType::Triangles);
}

void LibraryRenderer::PostProcess(GlobalValues values) {
    post.PostProcess(targets, values);
}

void LibraryRenderer::DrawDepthOfField(GlobalValues values) {
    // Changes this call's copy only, so the caller's values keep their own setting. ReadAuxiliary
    // then returns the picture.
    values.gPPDofEnabled = 1.0f;
    post.PostProcess(targets, values);
}

void LibraryRenderer::FillMain(int x, int y, int w, int h, const Vec4& color, float depth) {
    gl.BindFrameBuffer(targets.MainFramebuffer());
    // Clears obey the scissor rectangle, so no draw is needed to fill part of the target. Only
    // draw buffer 0 and the depth are cleared; the second colour attachment keeps its contents.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearBufferfv(GL_COLOR, 0, &color.x);
    glClearBufferfv(GL_DEPTH, 0, &depth);
    // Left on, the scissor test would also clip later clears, draws and blits.
    glDisable(GL_SCISSOR_TEST);
}

std::vector<uint8_t> LibraryRenderer::ReadOutput() {
    // Resolve and FillMain leave other framebuffers bound, so the window's is bound again before
    // reading.
    gl.BindFrameBuffer(0);
    return ReadPixels(0, 0, width, height);
}

bool LibraryRenderer::SaveOutput(const std::string& name) {
    return SaveFrame(name, width, height, ReadOutput());
}
