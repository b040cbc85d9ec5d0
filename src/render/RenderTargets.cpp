/*
 * Builds the framebuffers a frame is drawn through, makes one of them current on request and frees
 * them again. A bind method sets framebuffer and viewport, then overwrites the shared
 * GlobalValues, so it has to run before the draws that read them, and the latest bind decides what
 * they see. The ping-pong pair has no bind method: callers take its framebuffer names and swap the
 * roles themselves.
 */
#include "render/RenderTargets.h"

#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "shaders/GlobalValues.h"

namespace {

constexpr uint32_t kScreenFrameBuffer = 0;  // the window's own

TextureResource* MakeTexture(int32_t width, int32_t height, TextureFormat format,
                             bool multisample) {
    return ResourceCache::Get().CreateRenderTexture(width, height, format, nullptr, multisample,
                                                    false);
}

void BindWhole(uint32_t frameBuffer, int32_t width, int32_t height) {
    OpenGLAPI& gl = OpenGLAPI::Get();
    gl.BindFrameBuffer(frameBuffer);
    gl.SetViewport(0, 0, width, height, 0.0f, 1.0f);
}

// Neither side is checked for zero. The size goes out unrounded while the viewport uses whole
// pixels: at 1280.5 wide the viewport covers 1280 and the shaders read 1280.5.
void PublishSize(GlobalValues& values, Vec2 size) {
    values.gRenderTargetSize = size;
    values.gRenderTargetSizeRecip = Vec2{1.0f / size.x, 1.0f / size.y};
}

Vec2 SquareOf(int32_t side) {
    return Vec2{static_cast<float>(side), static_cast<float>(side)};
}

}  // namespace

RenderTargets::RenderTargets(Vec2 size) {
    Create(size);
}

RenderTargets::~RenderTargets() {
    ReleaseScreenTargets();
    Release(shadow);
}

int32_t RenderTargets::Width() const {
    return static_cast<int32_t>(size.x);
}

int32_t RenderTargets::Height() const {
    return static_cast<int32_t>(size.y);
}

void RenderTargets::Create(Vec2 newSize) {
    if (newSize == size) {
        return;
    }
    ReleaseScreenTargets();
    size = newSize;
    const int32_t width = Width();
    const int32_t height = Height();
    mainTarget = MakeTarget(width, height, true, 1, true);
    auxiliary = MakeTarget(width, height, false, 1, true);
    secondary = MakeTarget(width, height, false, 1, false);
    // The square's size does not change, but ReleaseScreenTargets frees it along with the others,
    // so it is made anew here and loses its picture on a resize.
    square = MakeTarget(kSquareSize, kSquareSize, true, 2, false);
    if (shadow.frameBuffer == 0) {
        shadow = MakeShadowTarget();
    }
    for (Target& member : pingPong) {
        member = MakeTarget(width, height, false, 1, false);
    }
}

// colorCount may be at most 2, the length of Target::color.
RenderTargets::Target RenderTargets::MakeTarget(int32_t width, int32_t height, bool depth,
                                                int colorCount, bool multisample) {
    Target target;
    if (depth) {
        target.depth = MakeTexture(width, height, TextureFormat::Depth32F, multisample);
    }
    for (int i = 0; i < colorCount; ++i) {
        target.color[i] = MakeTexture(width, height, TextureFormat::RGBA16F, multisample);
    }
    // Attachments the target lacks go to the framebuffer call as name 0; the auxiliary target, for
    // instance, passes 0, its colour's name and 0.
    const auto nameOf = [](const TextureResource* texture) {
        return texture != nullptr ? texture->name : 0u;
    };
    target.frameBuffer = OpenGLAPI::Get().CreateFrameBuffer(
        nameOf(target.depth), nameOf(target.color[0]), nameOf(target.color[1]), multisample);
    return target;
}

// The solid stubs read the shadow map through a comparing sampler with soft edges.
RenderTargets::Target RenderTargets::MakeShadowTarget() {
    Target target;
    target.depth = MakeTexture(kShadowSize, kShadowSize, TextureFormat::Depth32F, false);
    OpenGLAPI& gl = OpenGLAPI::Get();
    gl.SetDepthComparison(target.depth->name);
    target.frameBuffer = gl.CreateFrameBuffer(target.depth->name, 0, 0, false);
    return target;
}

// At shutdown the cache may go first: it has then destroyed the textures itself.
void RenderTargets::Release(Target& target) {
    OpenGLAPI* gl = OpenGLAPI::TryGet();
    if (gl != nullptr && target.frameBuffer != 0) {
        gl->DeleteFrameBuffer(target.frameBuffer);
    }
    if (ResourceCache* cache = ResourceCache::TryGet()) {
        cache->DestroyTexture(target.depth);
        cache->DestroyTexture(target.color[0]);
        cache->DestroyTexture(target.color[1]);
    }
    // Clears the stale names and pointers, so a second Release finds framebuffer 0 and no
    // textures.
    target = Target();
}

// The shadow target is left out because its size does not follow the screen's; only the destructor
// releases it.
void RenderTargets::ReleaseScreenTargets() {
    for (Target* target :
         {&mainTarget, &auxiliary, &secondary, &square, &pingPong[0], &pingPong[1]}) {
        Release(*target);
    }
}

void RenderTargets::PublishSquareTextures(GlobalValues& values) const {
    values.gSquareTexture1 = square.color[0];
    values.gSquareTexture2 = square.color[1];
}

// What the scene's passes read while they draw into the main or shadow target.
void RenderTargets::PublishSceneInputs(GlobalValues& values, float sampleCount,
                                       TextureResource* secondaryTexture) const {
    // The main target's own depth and colour are withheld, because OpenGL leaves the result
    // undefined when a shader samples a texture it is also drawing into.
    values.gDepthBufferSource = nullptr;
    values.gGBufferSourceA = nullptr;
    values.gGBufferSampleCount = sampleCount;
    values.gSecondaryTexture = secondaryTexture;
    // 1 / 2048 = 0.00048828125, one shadow-map texel in texture coordinates. The float numerator
    // keeps the division from being done in integers, which would give 0.
    values.gSkylightTextureSizeRecip = 1.0f / kShadowSize;
    PublishSquareTextures(values);
}

// Here the main target is the source, so its multisampled depth and colour are published for
// reading. The sample count and secondary texture keep the values of an earlier bind.
void RenderTargets::BindScreen(GlobalValues& values) {
    BindWhole(kScreenFrameBuffer, Width(), Height());
    PublishSize(values, size);
    values.gDepthBufferSource = mainTarget.depth;
    values.gGBufferSourceA = mainTarget.color[0];
    PublishSquareTextures(values);
}

// The sample count is the one the multisampled textures really have, so that a resolving
// shader reads no sample that does not exist.
void RenderTargets::BindMain(GlobalValues& values) {
    BindWhole(mainTarget.frameBuffer, Width(), Height());
    PublishSize(values, size);
    PublishSceneInputs(values, static_cast<float>(OpenGLAPI::Get().GetSampleCount()),
                       secondary.color[0]);
}

void RenderTargets::BindShadow(GlobalValues& values) {
    BindWhole(shadow.frameBuffer, kShadowSize, kShadowSize);
    PublishSize(values, SquareOf(kShadowSize));
    PublishSceneInputs(values, 1.0f, nullptr);
}

void RenderTargets::BindSquare(GlobalValues& values) {
    BindWhole(square.frameBuffer, kSquareSize, kSquareSize);
    PublishSize(values, SquareOf(kSquareSize));
    values.gDepthBufferSource = nullptr;
    values.gGBufferSourceA = nullptr;
}

// Draw into the current buffer, swap, then read the other one: with index 0 a pass fills
// pingPong[0], the swap makes the index 1, and OtherPingPongTexture returns pingPong[0]'s colour
// while the next pass fills pingPong[1]. In this order no pass reads the texture it writes.
uint32_t RenderTargets::CurrentPingPongFramebuffer() const {
    return pingPong[pingPongIndex].frameBuffer;
}

uint32_t RenderTargets::OtherPingPongFramebuffer() const {
    return pingPong[1 - pingPongIndex].frameBuffer;
}

TextureResource* RenderTargets::OtherPingPongTexture() const {
    return pingPong[1 - pingPongIndex].color[0];
}

void RenderTargets::SwapPingPong() {
    pingPongIndex = 1 - pingPongIndex;
}

uint32_t RenderTargets::MainFramebuffer() const {
    return mainTarget.frameBuffer;
}

uint32_t RenderTargets::AuxiliaryFramebuffer() const {
    return auxiliary.frameBuffer;
}

uint32_t RenderTargets::SecondaryFramebuffer() const {
    return secondary.frameBuffer;
}

uint32_t RenderTargets::SquareFramebuffer() const {
    return square.frameBuffer;
}

uint32_t RenderTargets::ShadowFramebuffer() const {
    return shadow.frameBuffer;
}

// Create at a new size destroys the textures and framebuffers behind these getters, so fetch them
// again after a resize instead of keeping them; only the shadow target's stay valid.
TextureResource* RenderTargets::MainDepth() const {
    return mainTarget.depth;
}

TextureResource* RenderTargets::MainColor() const {
    return mainTarget.color[0];
}

TextureResource* RenderTargets::AuxiliaryColor() const {
    return auxiliary.color[0];
}

TextureResource* RenderTargets::SecondaryColor() const {
    return secondary.color[0];
}

// An index other than 0 or 1 gives null instead of reading outside the array.
TextureResource* RenderTargets::SquareColor(int index) const {
    return index == 0 || index == 1 ? square.color[index] : nullptr;
}

TextureResource* RenderTargets::ShadowDepth() const {
    return shadow.depth;
}
