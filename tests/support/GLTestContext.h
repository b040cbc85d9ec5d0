#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "platform/Window.h"

// The OpenGL context of a GL test program: a small window (headless with no X display), the
// OpenGLAPI and the ResourceCache, made on first use and kept until the program ends. Everything a
// test creates lives in this one context. A test program that opens and closes windows of its own
// takes it first, so that the driver stays loaded in between.
class GLTestContext {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    // Null when no context could be made; the reason is on stderr.
    static GLTestContext* Get();
    // For a program whose tests read whole frames from the window's framebuffer: the size of the
    // window that the first Get() opens (kWidth x kHeight unless asked). Call it before then, from
    // a static initializer of the program.
    static void RequestWindowSize(int width, int height);

    Window& GetWindow() { return *window; }
    OpenGLAPI& GetAPI() { return *api; }
    ResourceCache& GetCache() { return *cache; }
    // What the window and the OpenGLAPI logged while they were made.
    const std::vector<LogCapture::Line>& GetCreationLog() const { return creationLog; }

private:
    GLTestContext() = default;

    std::unique_ptr<Window> window;
    std::unique_ptr<OpenGLAPI> api;
    std::unique_ptr<ResourceCache> cache;
    std::vector<LogCapture::Line> creationLog;
};

// Base of GL tests: fails the test when there is no context, and starts each test from a reset
// state with the window's framebuffer bound.
class GLTest : public testing::Test {
protected:
    void SetUp() override;

    OpenGLAPI& gl() { return context->GetAPI(); }
    ResourceCache& cache() { return context->GetCache(); }

    GLTestContext* context = nullptr;
};

// GLSL 4.30 vertex text of one triangle that covers the whole viewport, made from the vertex
// number alone: draw 3 vertices with no attribute arrays.
extern const char* const kFullScreenTriangleVertex;

// The pixels of a rectangle of the bound read framebuffer, as RGBA bytes, bottom row first.
std::vector<uint8_t> ReadPixels(int x, int y, int width, int height);

// The first `count` values of a buffer object.
template <typename T>
std::vector<T> ReadBuffer(GLuint buffer, size_t count) {
    std::vector<T> values(count);
    glGetNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(count * sizeof(T)), values.data());
    return values;
}

// Every channel within 1 of the expected one (the driver's float arithmetic may round either
// way), and as many channels.
bool NearPixels(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected);

// A target of its own for drawing tests: an RGBA8 colour texture and a depth texture of the same
// size in one framebuffer. Binding it also sets a viewport that covers it. The window's
// framebuffer is bound again when it goes.
class TestTarget {
public:
    TestTarget(OpenGLAPI& gl, int width, int height);
    ~TestTarget();
    TestTarget(const TestTarget&) = delete;
    TestTarget& operator=(const TestTarget&) = delete;

    void Bind();
    // Binds the target and clears colour (alpha 1) and depth.
    void Clear(uint32_t rgb);

    // RGBA of one pixel, from the bottom left; the target must be bound.
    std::vector<uint8_t> At(int x, int y) const;
    // "" when every pixel is near `expected` at its place (NearPixels); otherwise the first few
    // differences, one a line. The target must be bound.
    std::string Compare(const std::function<std::vector<uint8_t>(int x, int y)>& expected) const;

private:
    OpenGLAPI& gl;
    int width;
    int height;
    GLuint color = 0;
    GLuint depth = 0;
    GLuint frameBuffer = 0;
};
