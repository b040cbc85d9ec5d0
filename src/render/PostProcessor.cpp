#include "render/PostProcessor.h"

#include <cmath>
#include <set>
#include <string>

#include "core/Logger.h"
#include "gl/GpuMesh.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "gl/VertexFormat.h"
#include "graph/Evaluate.h"
#include "render/RenderTargets.h"
#include "shaders/GlobalValues.h"
#include "shaders/LibraryStubs.h"
#include "shaders/Pass.h"
#include "shaders/StubLibrary.h"

namespace {

// How a pass is made: its library stubs, its depth test and the defaults of its "Face mode" and
// "Blending" slots (0 culls front faces, 0.5 nothing, 1 back faces; 0 blends by alpha, 1 not).
struct PassSetup {
    const char* vertex;
    const char* fragment;
    bool depthTest;
    float faceMode;
    float blending;
};

using namespace LibraryStub;
constexpr PassSetup kShadowSetup{kShadowVertex, kShadowFragment, true, 1.0f, 0.0f};
constexpr PassSetup kBlurHorizontalFirstSetup{kFullScreen, kBlurFirst, false, 0.5f, 1.0f};
constexpr PassSetup kBlurHorizontalSetup{kFullScreen, kBlurHorizontal, false, 0.5f, 1.0f};
constexpr PassSetup kBlurVerticalSetup{kFullScreen, kBlurVertical, false, 0.5f, 1.0f};
constexpr PassSetup kCompositeSetup{kFullScreen, kComposite, false, 0.5f, 1.0f};
constexpr PassSetup kDepthOfFieldSetup{kFullScreen, kDepthOfField, false, 0.5f, 1.0f};
constexpr const PassSetup* kAllSetups[] = {&kShadowSetup,         &kBlurHorizontalFirstSetup,
                                           &kBlurHorizontalSetup, &kBlurVerticalSetup,
                                           &kCompositeSetup,      &kDepthOfFieldSetup};

// A stub slot the library cannot fill stays empty; the pass reports it when it is evaluated.
std::shared_ptr<Pass> MakePass(const PassSetup& setup) {
    const StubLibrary& library = StubLibrary::Get();
    auto pass = std::make_shared<Pass>();
    pass->SetDepthTest(setup.depthTest);
    pass->GetFaceModeSlot().SetDefault(setup.faceMode);
    pass->GetBlendingSlot().SetDefault(setup.blending);
    if (auto vertex = library.FindStub(setup.vertex)) {
        pass->GetVertexShaderSlot().Connect(vertex);
    }
    if (auto fragment = library.FindStub(setup.fragment)) {
        pass->GetFragmentShaderSlot().Connect(fragment);
    }
    return pass;
}

// One line per stub file the library lacks, naming it; several passes may need the same one.
void ReportMissingStubs() {
    const StubLibrary& library = StubLibrary::Get();
    std::set<std::string> reported;
    for (const PassSetup* setup : kAllSetups) {
        for (const char* name : {setup->vertex, setup->fragment}) {
            if (!library.FindStub(name) && reported.insert(name).second) {
                Log(LogLevel::Error, LOG_PREFIX,
                    "The stub library holds no \"%s\" stub; the passes that need it are skipped.",
                    name);
            }
        }
    }
}

bool HasProgramAfterEvaluate(Pass& pass) {
    Evaluate(&pass);
    return pass.HasProgram();
}

void BindWhole(uint32_t frameBuffer, int32_t width, int32_t height) {
    OpenGLAPI& gl = OpenGLAPI::Get();
    gl.BindFrameBuffer(frameBuffer);
    gl.SetViewport(0, 0, width, height, 0.0f, 1.0f);
}

// The count of the multisampled textures the full-screen passes resolve. The last bind of the
// frame may have been the shadow target's, which publishes 1.
void PublishSampleCount(GlobalValues& values) {
    values.gGBufferSampleCount = static_cast<float>(OpenGLAPI::Get().GetSampleCount());
}

struct PixelSize {
    int32_t width;
    int32_t height;
};

PixelSize WholePixels(const RenderTargets& targets) {
    const Vec2 size = targets.GetSize();
    return PixelSize{static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)};
}

// More halvings than this leave nothing of any texture a driver can make.
constexpr int32_t kMaxHalvings = 30;

}  // namespace

PostProcessor::PostProcessor()
    : shadowPass(MakePass(kShadowSetup)),
      blurHorizontalFirst(MakePass(kBlurHorizontalFirstSetup)),
      blurHorizontal(MakePass(kBlurHorizontalSetup)),
      blurVertical(MakePass(kBlurVerticalSetup)),
      composite(MakePass(kCompositeSetup)),
      depthOfField(MakePass(kDepthOfFieldSetup)) {
    ReportMissingStubs();
    // Compiled now, at start-up, all five started before the first is waited for; the shadow
    // pass compiles when a solid material first draws.
    Pass* const fullScreen[] = {blurHorizontalFirst.get(), blurHorizontal.get(), blurVertical.get(),
                                composite.get(), depthOfField.get()};
    for (const Pass* pass : fullScreen) {
        pass->SubmitProgram();
    }
    for (Pass* pass : fullScreen) {
        Evaluate(pass);
    }
    MakeQuad();
}

PostProcessor::~PostProcessor() {
    for (Pass* pass : {blurHorizontalFirst.get(), blurHorizontal.get(), blurVertical.get(),
                       composite.get(), depthOfField.get()}) {
        pass->DisconnectDependants();
    }
    if (ResourceCache* cache = ResourceCache::TryGet()) {
        cache->DestroyMesh(quad);
    }
}

void PostProcessor::MakeQuad() {
    // Corners of clip space with texture coordinates from (0, 0) at the bottom left.
    const float vertices[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    ResourceCache& cache = ResourceCache::Get();
    quad = cache.CreateMesh();
    quad->Init(cache.GetVertexFormat(VertexFormat::kPosition | VertexFormat::kTexCoord), 4);
    quad->SetVertices(vertices);
    quad->SetIndexCount(6);
    quad->SetIndices(indices);
}

const std::shared_ptr<Pass>& PostProcessor::GetShadowPass() const {
    return shadowPass;
}

int PostProcessor::CountPassesWithoutProgram() {
    int count = 0;
    for (Pass* pass : {shadowPass.get(), blurHorizontalFirst.get(), blurHorizontal.get(),
                       blurVertical.get(), composite.get(), depthOfField.get()}) {
        count += HasProgramAfterEvaluate(*pass) ? 0 : 1;
    }
    return count;
}

int32_t PostProcessor::HalvingCount(float width) {
    const float halvings = std::ceil(std::log2(width * 0.00390625f));
    if (!(halvings > 0.0f)) {
        return 0;  // also a width of 0 or NaN
    }
    return halvings < static_cast<float>(kMaxHalvings) ? static_cast<int32_t>(halvings)
                                                       : kMaxHalvings;
}

void PostProcessor::PostProcess(RenderTargets& targets, GlobalValues& values) {
    TextureResource* source = ResolveOrBlurByDepth(targets, values);
    BlurChain(targets, values);
    Composite(targets, values, source);
}

// Without a depth-of-field program the frame is shown as if the scene had not asked for it:
// the auxiliary target that pass would have filled holds nothing of this frame.
TextureResource* PostProcessor::ResolveOrBlurByDepth(RenderTargets& targets, GlobalValues& values) {
    OpenGLAPI& gl = OpenGLAPI::Get();
    const PixelSize whole = WholePixels(targets);
    if (values.gPPDofEnabled >= 0.5f && HasProgramAfterEvaluate(*depthOfField)) {
        BindWhole(targets.AuxiliaryFramebuffer(), whole.width, whole.height);
        values.gGBufferSourceA = targets.MainColor();
        values.gDepthBufferSource = targets.MainDepth();
        PublishSampleCount(values);
        DrawFullScreen(*depthOfField, values);
        gl.BlitFrameBuffer(targets.AuxiliaryFramebuffer(), targets.CurrentPingPongFramebuffer(), 0,
                           0, whole.width, whole.height, 0, 0, whole.width, whole.height);
        targets.SwapPingPong();
        return targets.AuxiliaryColor();
    }
    gl.BlitFrameBuffer(targets.MainFramebuffer(), targets.CurrentPingPongFramebuffer(), 0, 0,
                       whole.width, whole.height, 0, 0, whole.width, whole.height);
    targets.SwapPingPong();
    return targets.MainColor();
}

// Halves the resolved picture down to 128..256 pixels wide, then blurs it horizontally (the
// first step also keeps only what is bright) and vertically. Afterwards the other ping-pong
// texture holds the result in its lower-left corner.
void PostProcessor::BlurChain(RenderTargets& targets, GlobalValues& values) {
    if (!HasProgramAfterEvaluate(*blurHorizontalFirst) ||
        !HasProgramAfterEvaluate(*blurHorizontal) || !HasProgramAfterEvaluate(*blurVertical)) {
        return;
    }
    OpenGLAPI& gl = OpenGLAPI::Get();
    const Vec2 size = targets.GetSize();
    const PixelSize whole = WholePixels(targets);
    PixelSize part = whole;
    for (int32_t i = HalvingCount(size.x); i > 0; --i) {
        gl.BlitFrameBuffer(targets.OtherPingPongFramebuffer(), targets.CurrentPingPongFramebuffer(),
                           0, 0, part.width, part.height, 0, 0, part.width / 2, part.height / 2);
        targets.SwapPingPong();
        part = PixelSize{part.width / 2, part.height / 2};
    }
    values.gPPGaussRelativeSize =
        Vec2{static_cast<float>(part.width) / static_cast<float>(whole.width),
             static_cast<float>(part.height) / static_cast<float>(whole.height)};
    values.gPPGaussPixelSize = Vec2{1.0f / size.x, 1.0f / size.y};
    for (Pass* step : {blurHorizontalFirst.get(), blurVertical.get()}) {
        gl.BindFrameBuffer(targets.CurrentPingPongFramebuffer());
        values.gPPGauss = targets.OtherPingPongTexture();
        gl.SetViewport(0, 0, whole.width, whole.height, 0.0f, 1.0f);
        gl.Clear(true, false, 0);
        gl.SetViewport(0, 0, part.width, part.height, 0.0f, 1.0f);
        DrawFullScreen(*step, values);
        targets.SwapPingPong();
    }
}

void PostProcessor::Composite(RenderTargets& targets, GlobalValues& values,
                              TextureResource* source) {
    if (!HasProgramAfterEvaluate(*composite)) {
        return;
    }
    const PixelSize whole = WholePixels(targets);
    BindWhole(0, whole.width, whole.height);
    values.gPPGauss = targets.OtherPingPongTexture();
    values.gGBufferSourceA = source;
    PublishSampleCount(values);
    DrawFullScreen(*composite, values);
}

void PostProcessor::DrawFullScreen(Pass& pass, const GlobalValues& values) {
    pass.Apply(values);
    quad->Draw(pass.GetAttributes(), 1, PrimitiveType::Triangles);
}
