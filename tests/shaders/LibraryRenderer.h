#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/GpuMesh.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "math/Matrix.h"
#include "render/PostProcessor.h"
#include "render/RenderTargets.h"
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

// Draws with the library stubs as the player does, at a small size, for tests: the player's own
// RenderTargets and PostProcessor (made from the newest stub library), a shadow pass from the sky
// light into the shadow target with the post-processor's shadow pass, a visible pass into the
// multisampled main target, then the post-processor's chain onto the window's framebuffer. The
// main target gets a second colour attachment here, as the square target has, so that tests can
// read a solid stub's second output.
//
// The test program's window must be at least as large as the largest renderer: the
// post-processor composites onto it (see the size requested in LibraryRenderer.cpp).
class LibraryRenderer {
public:
    static constexpr int kShadowSize = RenderTargets::kShadowSize;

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

    // The post-processor's frame end: depth of field when `values.gPPDofEnabled` is 0.5 or more,
    // then blur chain and composite onto the window.
    void PostProcess(GlobalValues values);
    // The depth-of-field picture the post-processor draws into the auxiliary target (a whole
    // post-processing run with depth of field on).
    void DrawDepthOfField(GlobalValues values);
    // Fills a rectangle of the main target, every sample, with a colour and a depth.
    void FillMain(int x, int y, int w, int h, const Vec4& color, float depth);
    // The output: RGBA bytes of the window's framebuffer, bottom row first.
    std::vector<uint8_t> ReadOutput();
    bool SaveOutput(const std::string& name);

    // One full-screen draw of `pass` into whatever framebuffer and viewport are bound.
    void DrawFullScreen(Pass& pass, const GlobalValues& values);

    // Passes of the post-processing stubs on their own, for the tests of one stub.
    Pass& BlurFirst() { return *blurFirst; }
    Pass& BlurHorizontal() { return *blurHorizontal; }
    Pass& BlurVertical() { return *blurVertical; }
    Pass& Composite() { return *composite; }
    TextureResource* MainColor() { return targets.MainColor(); }
    GLuint MainFrameBuffer() const { return targets.MainFramebuffer(); }
    // Where the post-processor composites: the window's framebuffer.
    GLuint OutputFrameBuffer() const { return 0; }

private:
    void DrawShadowPass(GlobalValues& values, const OrbitCamera& camera, const SkyLight& sky,
                        const std::vector<SceneObject>& objects);
    void DrawVisiblePass(GlobalValues& values, const OrbitCamera& camera,
                         const std::vector<SceneObject>& objects);
    static void DrawObject(const SceneObject& object, Pass& pass, GlobalValues values);
    // Resolves a multisampled framebuffer's attachment into the secondary target and reads it.
    std::vector<float> Resolve(GLuint frameBuffer, int attachment);

    OpenGLAPI& gl;
    ResourceCache& cache;
    int width;
    int height;

    RenderTargets targets;
    PostProcessor post;
    TextureResource* mainSecond = nullptr;  // the square target's second texture stands in here

    std::shared_ptr<Pass> blurFirst;
    std::shared_ptr<Pass> blurHorizontal;
    std::shared_ptr<Pass> blurVertical;
    std::shared_ptr<Pass> composite;
    GpuMesh* quad = nullptr;
};
