#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/ProcessWide.h"
#include "gl/RenderState.h"
#include "gl/ShaderProgram.h"
#include "gl/TextureFormat.h"
#include "math/ValueType.h"

// The one way into OpenGL. Made once the window's context is current; reachable process-wide
// (ProcessWide) until destroyed. Keeps a cache of the bindings and fixed-function state it has set
// and skips every call that would change nothing, so the cache is right only while nobody else
// changes the same state. Hands out plain object names and owns none of them; destroying it
// releases nothing. Main thread only.
class OpenGLAPI : public ProcessWide<OpenGLAPI> {
public:
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;  // a cache entry that matches no request
    // Units cached per texture target: every OpenGL 3.3 or later driver has at least 48
    // combined units, and the system binds none beyond them. Units above are bound uncached.
    static constexpr int kTextureUnits = 48;
    // Samples asked for per multisample texture; the driver may allow fewer (GetSampleCount).
    static constexpr int kRequestedSamples = 8;
    // The filtering ratio of mipmapped textures, so that surfaces seen at a grazing angle stay
    // sharp instead of blurring to the smallest level.
    static constexpr float kAnisotropy = 8.0f;

    // Loads the entry points, logs the version found and resets the state. Never fails: problems
    // are logged and the player goes on.
    OpenGLAPI();

    // Sends every cached state to OpenGL and forgets every binding.
    void ResetState();

    void SetDepthTest(bool enabled);
    void SetCullMode(CullMode mode);
    void SetBlendMode(BlendMode mode);
    // Depth test, then cull mode, then blend mode.
    void ApplyRenderState(const RenderState& state);
    // 0x00RRGGBB; the top byte is ignored and alpha is always 1.
    void SetClearColor(uint32_t rgb);
    void Clear(bool color, bool depth, uint32_t rgb);
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearPlane,
                     float farPlane);

    // Attaches the non-zero textures (colour 1 only together with colour 0) and leaves the new
    // framebuffer bound. Logs an Error line when it is incomplete; returns the name either way.
    uint32_t CreateFrameBuffer(uint32_t depthTexture, uint32_t colorTexture0,
                               uint32_t colorTexture1, bool multisample);
    // 0 is the window's framebuffer.
    void BindFrameBuffer(uint32_t name);
    // Copies the colour buffer with linear filtering; from a multisample framebuffer to a single
    // sample one of the same size this resolves it.
    void BlitFrameBuffer(uint32_t read, uint32_t draw, int32_t srcX0, int32_t srcY0, int32_t srcX1,
                         int32_t srcY1, int32_t dstX0, int32_t dstY0, int32_t dstX1, int32_t dstY1);
    void DeleteFrameBuffer(uint32_t name);

    // The largest width or height of a texture the driver takes; 0 without OpenGL.
    int32_t GetMaxTextureSize() const { return maxTextureSize; }
    // The sample count of every multisample texture: kRequestedSamples, or fewer when the
    // driver allows fewer. Render targets publish it as the global gGBufferSampleCount.
    int32_t GetSampleCount() const { return sampleCount; }
    // Leaves unit 0 active. A format outside the table gets one Error line and a 1 x 1 opaque
    // magenta texture in its place.
    uint32_t CreateTexture(int32_t width, int32_t height, TextureFormat format, bool multisample,
                           bool repeat, bool mipmaps);
    // Fills level 0 of a texture just made by CreateTexture (blue-first pixels, see
    // TextureFormat.h) and generates its mipmaps.
    void UploadTexture(uint32_t texture, int32_t width, int32_t height, TextureFormat format,
                       const void* pixels);
    void DeleteTexture(uint32_t name);
    // Makes a depth texture read as a sampler2DShadow compare instead of returning depth: a
    // lookup gives 1 where its reference is at most the stored depth, else 0, filtered linearly
    // between texels so that shadow edges come out soft. Leaves unit 0 active.
    void SetDepthComparison(uint32_t texture);

    // Allocated uninitialised for static drawing, and left bound.
    uint32_t CreateVertexBuffer(size_t bytes);
    uint32_t CreateIndexBuffer(size_t bytes);
    void BindVertexBuffer(uint32_t name);
    // Write-only pointers into the buffer, valid until the matching unmap.
    void* MapVertexBuffer(uint32_t name);
    void* MapIndexBuffer(uint32_t name);
    void UnmapVertexBuffer();
    void UnmapIndexBuffer();
    void DeleteBuffer(uint32_t name);

    // Float, Vec2, Vec3 and Vec4 read 1 to 4 floats at `offset` bytes into the bound vertex
    // buffer. Other types log an Error line and leave the array enabled without a pointer.
    void EnableVertexAttribute(uint32_t location, ValueType type, size_t offset, int32_t stride);
    // The input at `location` then reads its constant current value instead of an array.
    void DisableVertexAttribute(uint32_t location);
    // Instanced; 32-bit indices from `indexBuffer`, or `count` vertices from 0 when it is 0.
    void Draw(uint32_t indexBuffer, int32_t count, PrimitiveType primitive, int32_t instances);

    // Compiles, links and reflects a program. Empty, with the reasons logged, on failure.
    std::shared_ptr<ShaderProgram> CreateShaderFromSource(const char* vertexSource,
                                                          const char* fragmentSource);
    // From now on the texts of every program that links are also written to `folder` (which must
    // exist), as NAME.vert and NAME.frag where NAME is a hash of both: a program made twice is
    // written once. For checking what the driver accepted with other compilers; "" stops it.
    void DumpShadersTo(std::string folder) { dumpFolder = std::move(folder); }
    // Writes the texts of a program that linked, when DumpShadersTo named a folder.
    void DumpLinkedShaders(const char* vertexSource, const char* fragmentSource) const;
    // Makes the program current and uploads `blockSize` bytes of `staging` as its "Uniforms"
    // block, at binding point 0.
    void UseProgram(const ShaderProgram& program, const void* staging);
    // Binds the texture on `unit` and points the sampler of the current program at it.
    void BindSampler(const SamplerUniform& sampler, uint32_t texture, uint32_t unit,
                     bool multisample);

private:
    std::string dumpFolder;
    // Everything the layer has set. kUnknown (or a value no request uses) forces the next call.
    struct StateCache {
        uint32_t readFrameBuffer = kUnknown;
        uint32_t drawFrameBuffer = kUnknown;
        uint32_t frameBuffer = kUnknown;  // read and draw both bound to this name
        uint32_t arrayBuffer = kUnknown;
        uint32_t elementBuffer = kUnknown;
        uint32_t textures2D[kTextureUnits];
        uint32_t texturesMultisample[kTextureUnits];
        uint32_t activeUnit = kUnknown;
        bool depthTest = false;
        CullMode cullMode = CullMode::None;
        BlendMode blendMode = BlendMode::None;
        bool blendEnabled = false;
        uint32_t clearColor = 0;

        StateCache();
        void ForgetBindings();
    };

    // The gate of the cache: `call` reaches OpenGL only when `wanted` differs from `cached`.
    template <typename T, typename Call>
    static void Cached(T& cached, T wanted, Call call) {
        if (cached == wanted) {
            return;
        }
        cached = wanted;
        call();
    }

    void CheckVersion();
    void ChooseSampleCount();
    void QueryMaxTextureSize();
    void SetBlendEnabled(bool enabled);
    void SelectUnit(uint32_t unit);
    // Binds on the active unit, selecting unit 0 first when the active unit is not known.
    void BindTexture(uint32_t target, uint32_t name);
    void BindBuffer(uint32_t target, uint32_t& cached, uint32_t name);
    uint32_t CreatePlaceholderTexture();

    StateCache cache;
    int32_t sampleCount = 1;
    int32_t maxTextureSize = 0;
};
