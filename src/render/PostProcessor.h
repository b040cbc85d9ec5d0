#pragma once

#include <cstdint>
#include <memory>

#include "core/ProcessWide.h"

class GpuMesh;
class Pass;
class RenderTargets;
struct GlobalValues;
struct TextureResource;

// The passes that belong to no document: the shadow pass every solid material draws its shadow
// with, and the five full-screen passes that finish a frame, with their quad. Made once after
// the stub library is filled (its passes take their stubs from it) and destroyed before it.
//
// Once per frame, after the clips have drawn into the main target, PostProcess resolves the
// main target or applies depth of field, builds a blurred copy downsampled to 128-256 pixels
// wide in the ping-pong targets, and composites both onto the window's framebuffer. A pass whose
// program did not build is skipped: no depth of field, no blur, or no composite.
class PostProcessor : public ProcessWide<PostProcessor> {
public:
    PostProcessor();
    // Lets go of the full-screen passes' dependants and gives the quad back to the cache.
    ~PostProcessor();

    const std::shared_ptr<Pass>& GetShadowPass() const;
    // Evaluates every pass, the shadow pass too (building what is not built yet), and counts
    // those left without a program.
    int CountPassesWithoutProgram();
    void PostProcess(RenderTargets& targets, GlobalValues& values);

    // The number of times the blur chain halves an image of this width: ceil(log2(width / 256))
    // in single precision, truncated; 0 when that is not positive (or NaN), and at most 30.
    static int32_t HalvingCount(float width);

private:
    // The picture the composite shows: the resolved main target, or the depth-of-field image
    // when a scene asked for it and its pass has a program. Leaves a resolved copy in the
    // ping-pong pair for the blur chain.
    TextureResource* ResolveOrBlurByDepth(RenderTargets& targets, GlobalValues& values);
    void BlurChain(RenderTargets& targets, GlobalValues& values);
    void Composite(RenderTargets& targets, GlobalValues& values, TextureResource* source);
    // One quad drawn with `pass` into the bound framebuffer; the caller has checked HasProgram.
    void DrawFullScreen(Pass& pass, const GlobalValues& values);
    void MakeQuad();

    std::shared_ptr<Pass> shadowPass;
    std::shared_ptr<Pass> blurHorizontalFirst;
    std::shared_ptr<Pass> blurHorizontal;
    std::shared_ptr<Pass> blurVertical;
    std::shared_ptr<Pass> composite;
    std::shared_ptr<Pass> depthOfField;
    GpuMesh* quad = nullptr;  // the resource cache's
};
