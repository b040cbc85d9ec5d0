#pragma once

#include <cstdint>
#include <memory>

#include "player/ProcessWide.h"

class Pass;
class RenderTargets;
struct GlobalValues;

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
    void PostProcess(RenderTargets& targets, GlobalValues& values);

    // The number of times the blur chain halves an image of this width: ceil(log2(width / 256))
    // in single precision, truncated; 0 when that is not positive.
    static int32_t HalvingCount(float width);

private:
    // The implementation adds its passes and quad here.
};
