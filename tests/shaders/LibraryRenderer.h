#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/GpuMesh.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "math/Matrix.h"
#include "shaders/GlobalValues.h"
#include "shaders/LibraryStubs.h"
#include "shaders/Pass.h"
#include "shaders/StubLibrary.h"

// The stub library of the source tree's engine/main/, scanned as the player scans it.
std::unique_ptr<StubLibrary> ScanSourceLibrary();

// A pass of two library stubs with the given face mode and blending settings.
std::shared_ptr<Pass> MakeLibraryPass(StubLibrary& library, const char* vertex,
                                      const char* fragment, float faceMode, float blending);

// A solid material as the renderer makes one: stub nodes of its own that run the library's
// solid texts, so its parameters are its own, in a pass that culls front faces and does not
// blend.
struct SolidMaterialStubs {
    explicit SolidMaterialStubs(StubLibrary& library);
    ~SolidMaterialStubs();

    // False when the fragment stub has no such parameter of that type.
    bool Set(const std::string& param, float value);
    bool Set(const std::string& param, const Vec3& value);
    bool SetTexture(const std::string& param, TextureResource* texture);

    std::shared_ptr<StubNode> vertex;
    std::shared_ptr<StubNode> fragment;
    std::shared_ptr<Pass> pass;
    std::vector<NodePtr> values;  // texture nodes connected to parameters
};

// The orbiting camera: a target, a distance and two angles, as the scene's camera has them.
struct OrbitCamera {
    Vec3 target;
    float distance = 10.0f;
    Vec3 orientation;  // x about the x axis (positive looks down), y about the y axis
    float fieldOfView = 1.0471976f;
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;
};

struct SkyLight {
    Vec3 direction{0.5f, 0.5f, 0.5f};  // towards the light
    Vec3 color{1, 1, 1};
    float ambient = 0.2f;
    float spread = 10.0f;
    float sampleSpread = 5.0f;
    Vec3 shadowBox{30, 30, 50};  // half extents
};

struct SceneObject {
    const GpuMesh* mesh;
    Matrix world;
    Pass* solid;
};

// Draws with the library stubs the way the player does, at a small size, for tests: a shadow
// pass from the sky light into a depth map, a visible pass into a multisampled half-float main
// target (with a second colour attachment, as the square target has), then post-processing
// (optional depth of field, the bloom blur chain at reduced size and the composite) onto an 8-bit
// image. The shadow map samples with depth comparison and bilinear filtering, which the library's
// solid stub expects.
class LibraryRenderer {
public:
    static constexpr int kShadowSize = 2048;

    LibraryRenderer(OpenGLAPI& gl, ResourceCache& cache, StubLibrary& library, int width,
                    int height);
    ~LibraryRenderer();
    LibraryRenderer(const LibraryRenderer&) = delete;
    LibraryRenderer& operator=(const LibraryRenderer&) = delete;

    // Clears the main target and draws the objects through the shadow and visible passes;
    // returns the values of the visible pass (camera matrices without an object's world).
    GlobalValues DrawScene(const OrbitCamera& camera, const SkyLight& sky,
                           const std::vector<SceneObject>& objects);
    // The pixel (from the bottom left) that a world point lands on in the last scene.
    Vec2 PixelOf(const GlobalValues& values, const Vec3& point) const;
    // A colour attachment of the main target (0: the light, 1: the second output) or of the
    // auxiliary target (`auxiliary`), resolved: RGBA floats, bottom row first.
    std::vector<float> ReadScene(int attachment = 0);
    std::vector<float> ReadAuxiliary();

    // Depth of field when `values.gPPDofEnabled` is 0.5 or more, then blur chain and composite
    // onto the 8-bit output.
    void PostProcess(GlobalValues values);
    // The depth-of-field pass alone: from the main target into the auxiliary target.
    void DrawDepthOfField(GlobalValues values);
    // Fills a rectangle of the main target, every sample, with a colour and a depth.
    void FillMain(int x, int y, int w, int h, const Vec4& color, float depth);
    // The output: RGBA bytes, bottom row first.
    std::vector<uint8_t> ReadOutput();
    bool SaveOutput(const std::string& name);

    // One full-screen draw of `pass` into whatever framebuffer and viewport are bound.
    void DrawFullScreen(Pass& pass, const GlobalValues& values);

    Pass& BlurFirst() { return *blurFirst; }
    Pass& BlurHorizontal() { return *blurHorizontal; }
    Pass& BlurVertical() { return *blurVertical; }
    Pass& Composite() { return *composite; }
    TextureResource* MainColor() { return mainColor; }
    GLuint MainFrameBuffer() const { return mainFrameBuffer; }
    GLuint OutputFrameBuffer() const { return outputFrameBuffer; }

private:
    struct Target {
        TextureResource* color = nullptr;
        GLuint frameBuffer = 0;
    };

    void DrawShadowPass(GlobalValues& values, const OrbitCamera& camera, const SkyLight& sky,
                        const std::vector<SceneObject>& objects);
    void DrawVisiblePass(GlobalValues& values, const OrbitCamera& camera,
                         const std::vector<SceneObject>& objects);
    static void DrawObject(const SceneObject& object, Pass& pass, GlobalValues values);
    void BlurChain(GlobalValues& values);
    void Bind(GLuint frameBuffer, int targetWidth, int targetHeight);
    std::vector<float> Resolve(GLuint frameBuffer, int attachment);
    Target& Current() { return pingPong[pingPongIndex]; }
    Target& Other() { return pingPong[1 - pingPongIndex]; }
    void Swap() { pingPongIndex = 1 - pingPongIndex; }

    OpenGLAPI& gl;
    ResourceCache& cache;
    int width;
    int height;

    std::shared_ptr<Pass> shadow;
    std::shared_ptr<Pass> blurFirst;
    std::shared_ptr<Pass> blurHorizontal;
    std::shared_ptr<Pass> blurVertical;
    std::shared_ptr<Pass> composite;
    std::shared_ptr<Pass> depthOfField;
    GpuMesh* quad = nullptr;

    TextureResource* shadowDepth = nullptr;
    GLuint shadowFrameBuffer = 0;
    TextureResource* mainColor = nullptr;
    TextureResource* mainSecond = nullptr;  // the square target's second texture stands in here
    TextureResource* mainDepth = nullptr;
    GLuint mainFrameBuffer = 0;
    Target auxiliary;
    Target pingPong[2];
    int pingPongIndex = 0;
    TextureResource* outputColor = nullptr;
    GLuint outputFrameBuffer = 0;
    Target resolved;  // single-sample copy of the main target for reading
};
