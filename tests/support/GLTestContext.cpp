#include "GLTestContext.h"

#include <cstdio>

GLTestContext* GLTestContext::Get() {
    static std::unique_ptr<GLTestContext> context = [] {
        LogCapture log;
        std::unique_ptr<GLTestContext> made(new GLTestContext());
        made->window = Window::Open(kWidth, kHeight);
        if (made->window == nullptr) {
            std::fprintf(stderr, "No OpenGL context for the tests:\n%s", log.Dump().c_str());
            return std::unique_ptr<GLTestContext>();
        }
        made->api = std::make_unique<OpenGLAPI>();
        made->creationLog = log.Lines();
        return made;
    }();
    return context.get();
}

void GLTest::SetUp() {
    context = GLTestContext::Get();
    ASSERT_NE(context, nullptr) << "no OpenGL context";
    gl().ResetState();
    gl().BindFrameBuffer(0);
    glViewport(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
}

std::vector<uint8_t> ReadPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
