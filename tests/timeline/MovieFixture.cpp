/*
 * Makes the library, post-processor and render targets once per suite, and lets tests load
 * documents, fill framebuffers and read pixels back. The window size is requested during static
 * initialisation; SetUp later checks that the window got it, because Fill and Read work with the
 * constants. Read passes multisampled framebuffers through a resolve framebuffer kept for the
 * whole suite.
 */
#include "MovieFixture.h"

#include <GL/glew.h>

#include "StubGraphs.h"
#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "shaders/StubScan.h"

namespace {

// Before any test opens the shared context.
const bool windowSized = (GLTestContext::RequestWindowSize(kScreenWidth, kScreenHeight), true);

}  // namespace

std::unique_ptr<StubLibrary> MovieTest::library;
std::unique_ptr<PostProcessor> MovieTest::post;
std::unique_ptr<RenderTargets> MovieTest::targets;
uint32_t MovieTest::resolveFrameBuffer = 0;
uint32_t MovieTest::resolveTexture = 0;

void MovieTest::SetUpTestSuite() {
    GLTestContext* context = GLTestContext::Get();
    // With no context the statics stay null, and SetUp stops each test before it can use them.
    if (context == nullptr || !windowSized) {
        return;
    }
    context->GetWindow().MakeCurrent();
    library = std::make_unique<StubLibrary>();
    ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", *library);
    post = std::make_unique<PostProcessor>();
    targets = std::make_unique<RenderTargets>(
        Vec2{static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)});
    OpenGLAPI& gl = context->GetAPI();
    resolveTexture =
        gl.CreateTexture(kScreenWidth, kScreenHeight, TextureFormat::RGBA8, false, false, false);
    resolveFrameBuffer = gl.CreateFrameBuffer(0, resolveTexture, 0, false);
    gl.BindFrameBuffer(0);
}

void MovieTest::TearDownTestSuite() {
    // Deleting GL objects needs the context; the resets below do nothing when set-up returned
    // early.
    if (GLTestContext* context = GLTestContext::Get()) {
        OpenGLAPI& gl = context->GetAPI();
        gl.DeleteFrameBuffer(resolveFrameBuffer);
        gl.DeleteTexture(resolveTexture);
    }
    targets.reset();
    post.reset();
    library.reset();
}

void MovieTest::SetUp() {
    GLTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(post, nullptr);
    const Window& window = context->GetWindow();
    ASSERT_EQ(window.GetWidth(), kScreenWidth);
    ASSERT_EQ(window.GetHeight(), kScreenHeight);
}

std::vector<uint8_t> MovieTest::Read(uint32_t frameBuffer, int x, int y, int width, int height) {
    GLint samples = 0;
    gl().BindFrameBuffer(frameBuffer);
    // GL_SAMPLES describes the bound framebuffer, hence the bind first.
    glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 0) {
        // Copies the whole frame at equal size, so x and y stay valid in the resolved copy.
        gl().BlitFrameBuffer(frameBuffer, resolveFrameBuffer, 0, 0, kScreenWidth, kScreenHeight, 0,
                             0, kScreenWidth, kScreenHeight);
        gl().BindFrameBuffer(0);  // the blit bound both behind the cache
        gl().BindFrameBuffer(resolveFrameBuffer);
    }
    return ReadPixels(x, y, width, height);
}

void MovieTest::Fill(uint32_t frameBuffer, uint32_t rgb) {
    gl().BindFrameBuffer(frameBuffer);
    gl().SetViewport(0, 0, kScreenWidth, kScreenHeight, 0, 1);
    gl().Clear(true, true, rgb);
}

std::shared_ptr<Document> LoadFixture(const std::string& name) {
    const std::string text =
        ReadTextFile(std::string(LUMO_TEST_DATA) + "/timeline/fixtures/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return LoadText(text);
}

std::shared_ptr<Document> LoadText(const std::string& text) {
    std::shared_ptr<Document> document = LoadDocument(text);
    EXPECT_NE(document, nullptr);
    return document;
}

void WarmUp(const std::shared_ptr<Document>& document, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<NodePtr> nodes;
        // Listed afresh in each pass, so any nodes that became reachable during the last one are
        // included.
        CollectNodes(document, nodes, true);
        for (const NodePtr& node : nodes) {
            Evaluate(node);
        }
    }
}

// 0x406080 gives {64, 96, 128, 255}: each cast keeps the low eight bits of the shifted value.
std::vector<uint8_t> Bytes(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
            static_cast<uint8_t>(rgb), 255};
}
