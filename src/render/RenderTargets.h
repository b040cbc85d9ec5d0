#pragma once

#include <cstdint>

#include "math/Vector.h"

struct GlobalValues;
struct TextureResource;

// Every offscreen framebuffer the player draws into, and the way to make each one current.
// Binding a target sets the viewport to all of it and publishes, in the global values, its size
// and the textures that shaders drawing into it may read.
//
//   target        size         attachments                                   multisampled
//   main          screen       depth, colour 0 (half float)                  yes
//   auxiliary     screen       colour 0 (half float)                         yes
//   secondary     screen       colour 0 (half float)                         no
//   square        1024 x 1024  depth, colour 0 and 1 (half float)            no
//   shadow        2048 x 2048  depth only (compared: read as sampler2DShadow) no
//   ping-pong 0/1 screen       colour 0 (half float)                         no
//
// Multisampled textures use the OpenGL layer's sample count (the driver may allow fewer than 8).
// Textures come from the resource cache; the cache and the OpenGL layer must outlive the object.
// Main thread only.
class RenderTargets {
public:
    static constexpr int32_t kSquareSize = 1024;
    static constexpr int32_t kShadowSize = 2048;

    // Builds every target at `size` (nothing at (0, 0)).
    explicit RenderTargets(Vec2 size);
    // Gives back what it made, while the cache lives.
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    // Rebuilds the screen-size targets for a new size; nothing when the size is the one stored.
    // The shadow target is made once, on the first build, and the ping-pong index is kept.
    void Create(Vec2 size);
    Vec2 GetSize() const { return size; }

    void BindScreen(GlobalValues& values);
    void BindMain(GlobalValues& values);
    void BindShadow(GlobalValues& values);
    void BindSquare(GlobalValues& values);

    uint32_t CurrentPingPongFramebuffer() const;
    uint32_t OtherPingPongFramebuffer() const;
    TextureResource* OtherPingPongTexture() const;
    void SwapPingPong();
    int32_t GetPingPongIndex() const { return pingPongIndex; }

    uint32_t MainFramebuffer() const;
    uint32_t AuxiliaryFramebuffer() const;
    uint32_t SecondaryFramebuffer() const;
    uint32_t SquareFramebuffer() const;
    uint32_t ShadowFramebuffer() const;
    TextureResource* MainDepth() const;
    TextureResource* MainColor() const;
    TextureResource* AuxiliaryColor() const;
    TextureResource* SecondaryColor() const;
    TextureResource* SquareColor(int index) const;
    TextureResource* ShadowDepth() const;

private:
    // A framebuffer and the textures attached to it; all zero or null before it is made.
    struct Target {
        uint32_t frameBuffer = 0;
        TextureResource* depth = nullptr;
        TextureResource* color[2] = {nullptr, nullptr};
    };

    static Target MakeTarget(int32_t width, int32_t height, bool depth, int colorCount,
                             bool multisample);
    static Target MakeShadowTarget();
    // Gives the framebuffer and textures back while the OpenGL layer and the cache live.
    static void Release(Target& target);
    void ReleaseScreenTargets();
    void PublishSquareTextures(GlobalValues& values) const;
    void PublishSceneInputs(GlobalValues& values, float sampleCount,
                            TextureResource* secondaryTexture) const;
    // The stored size truncated to whole pixels.
    int32_t Width() const;
    int32_t Height() const;

    Vec2 size;
    int32_t pingPongIndex = 0;
    Target mainTarget;
    Target auxiliary;
    Target secondary;
    Target square;
    Target shadow;
    Target pingPong[2];
};
