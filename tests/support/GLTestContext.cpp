/*
 * Sets up the one OpenGL context that the GL tests share, and the helpers that draw into a target
 * and check its pixels. The first Get opens the window, loads the entry points, hooks up error
 * reporting and creates the cache, in that order, as each step needs the one before. SetUp then
 * makes the context current and resets its state for each test. TestTarget reads back through
 * ReadPixels, which takes whatever framebuffer is bound.
 */
#include "GLTestContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Constant initial values are in place before any static initializer runs, so a size requested
// from one is not overwritten.
int requestedWidth = GLTestContext::kWidth;
int requestedHeight = GLTestContext::kHeight;

// A message of type error fails the test that caused it: the output is synchronous, so the
// driver calls this inside the GL call that went wrong. Compiler messages are left to the
// programs' own logs, which tests of failing shaders read.
void GLAPIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                               GLsizei length, const GLchar* message, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR || source == GL_DEBUG_SOURCE_SHADER_COMPILER) {
        return;
    }
    // This failure is non-fatal, so the GL call returns normally and the test goes on. A negative
    // length is raised to 0, since the cast would turn it into a huge size.
    ADD_FAILURE() << "OpenGL error (source 0x" << std::hex << source << ", id " << std::dec << id
                  << ", severity 0x" << std::hex << severity
                  << "): " << std::string(message, static_cast<size_t>(std::max(length, 0)));
}

// Needs a current context and loaded entry points. Without a debug context the tests still run,
// only unwatched.
void WatchDebugMessages() {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if ((flags & GL_CONTEXT_FLAG_DEBUG_BIT) == 0 || glDebugMessageCallback == nullptr) {
        std::fprintf(stderr, "No debug context: OpenGL errors are not watched.\n");
        return;
    }
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnDebugMessage, nullptr);
}

}  // namespace

// Get reads these numbers once, while making the context; a call after that changes nothing.
void GLTestContext::RequestWindowSize(int width, int height) {
    requestedWidth = width;
    requestedHeight = height;
}

// Never destroyed: like the player's, the context lasts until the process ends. That also keeps
// the driver loaded through the leak check at exit, so leaks inside it can still be told apart
// from ours (an unloaded library leaves its allocations without a name to suppress).
GLTestContext* GLTestContext::Get() {
    // The initializer runs once and its result is kept even when null, so after a failure later
    // calls return null without trying again.
    static GLTestContext* const context = [] {
        LogCapture log;
        auto* made = new GLTestContext();
        // Has to precede Open, because a context gets its debug flag when it is created.
        Window::RequestDebugContext();
        made->window = Window::Open(requestedWidth, requestedHeight);
        if (made->window == nullptr) {
            std::fprintf(stderr, "No OpenGL context for the tests:\n%s", log.Dump().c_str());
            delete made;
            return static_cast<GLTestContext*>(nullptr);
        }
        made->api = std::make_unique<OpenGLAPI>();  // loads the entry points
        WatchDebugMessages();
        made->cache = std::make_unique<ResourceCache>();
        made->creationLog = log.Lines();
        return made;
    }();
    return context;
}

// A failed ASSERT leaves only this function. A derived SetUp must check HasFatalFailure before
// using gl() or cache(), which dereference the context.
void GLTest::SetUp() {
    context = GLTestContext::Get();
    ASSERT_NE(context, nullptr) << "no OpenGL context";
    context->GetWindow().MakeCurrent();
    gl().ResetState();
    gl().BindFrameBuffer(0);
    glViewport(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
}

const char* const kFullScreenTriangleVertex = R"(#version 430
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

std::vector<uint8_t> ReadPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    // Rows must be packed without padding to fit the vector: with an alignment of 8, rows one
    // pixel wide would take 8 bytes each instead of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool NearPixels(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    if (actual.size() != expected.size()) {
        return false;
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        // Bytes are promoted to int before subtracting, so the difference can be negative: 127
        // passes for 128, 126 does not.
        if (std::abs(actual[i] - expected[i]) > 1) {
            return false;
        }
    }
    return true;
}

TestTarget::TestTarget(OpenGLAPI& gl, int width, int height)
    : gl(gl), width(width), height(height) {
    color = gl.CreateTexture(width, height, TextureFormat::RGBA8, false, false, false);
    depth = gl.CreateTexture(width, height, TextureFormat::Depth32F, false, false, false);
    frameBuffer = gl.CreateFrameBuffer(depth, color, 0, false);
    Bind();
}

// Returns to the framebuffer and viewport that SetUp chose before deleting, so the target is no
// longer bound when it goes.
TestTarget::~TestTarget() {
    gl.BindFrameBuffer(0);
    glViewport(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
    gl.DeleteFrameBuffer(frameBuffer);
    gl.DeleteTexture(color);
    gl.DeleteTexture(depth);
}

void TestTarget::Bind() {
    gl.BindFrameBuffer(frameBuffer);
    gl.SetViewport(0, 0, width, height, 0, 1);
}

void TestTarget::Clear(uint32_t rgb) {
    Bind();
    gl.Clear(true, true, rgb);
}

std::vector<uint8_t> TestTarget::At(int x, int y) const {
    return ReadPixels(x, y, 1, 1);
}

namespace {

std::string Describe(const std::vector<uint8_t>& pixel) {
    std::string text = "(";
    for (size_t i = 0; i < pixel.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(pixel[i]);
    }
    return text + ")";
}

}  // namespace

// Reads the target once, then asks `expected` for each pixel, row by row from the bottom. A wanted
// pixel with a different number of channels counts as a difference.
std::string TestTarget::Compare(
    const std::function<std::vector<uint8_t>(int x, int y)>& expected) const {
    constexpr int kMaxReported = 8;
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, width, height);
    std::string report;
    int differences = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* first = &pixels[4 * static_cast<size_t>(y * width + x)];
            const std::vector<uint8_t> actual(first, first + 4);
            const std::vector<uint8_t> wanted = expected(x, y);
            if (NearPixels(actual, wanted)) {
                continue;
            }
            // Counting goes on past the limit so the last line can give the rest: 11 differences
            // make 8 lines and "3 more pixels differ".
            if (++differences <= kMaxReported) {
                report += "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                          Describe(actual) + ", expected " + Describe(wanted) + "\n";
            }
        }
    }
    if (differences > kMaxReported) {
        report += std::to_string(differences - kMaxReported) + " more pixels differ\n";
    }
    return report;
}
