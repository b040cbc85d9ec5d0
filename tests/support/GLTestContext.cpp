#include "GLTestContext.h"

#include <cstdio>

// Never destroyed: like the player's, the context lasts until the process ends. That also keeps
// the driver loaded through the leak check at exit, so leaks inside it can still be told apart
// from ours (an unloaded library leaves its allocations without a name to suppress).
GLTestContext* GLTestContext::Get() {
    static GLTestContext* const context = [] {
        LogCapture log;
        auto* made = new GLTestContext();
        made->window = Window::Open(kWidth, kHeight);
        if (made->window == nullptr) {
            std::fprintf(stderr, "No OpenGL context for the tests:\n%s", log.Dump().c_str());
            delete made;
            return static_cast<GLTestContext*>(nullptr);
        }
        made->api = std::make_unique<OpenGLAPI>();
        made->cache = std::make_unique<ResourceCache>();
        made->creationLog = log.Lines();
        return made;
    }();
    return context;
}

void GLTest::SetUp() {
    context = GLTestContext::Get();
    ASSERT_NE(context, nullptr) << "no OpenGL context";
    context->GetWindow().MakeCurrent();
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
