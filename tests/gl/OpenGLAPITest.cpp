/*
 * Checks what making the shared GL context writes to its log, and that an OpenGL error in the
 * debug context becomes a test failure at the call.
 */
#include <gtest/gtest-spi.h>

#include <string>

#include "GLTestContext.h"

namespace {

TEST(OpenGLAPI, CreationReportsTheHighestVersionAndNoError) {
    GLTestContext* context = GLTestContext::Get();
    ASSERT_NE(context, nullptr);
    size_t versionLines = 0, errors = 0;
    for (const LogCapture::Line& line : context->GetCreationLog()) {
        errors += line.level == LogLevel::Error ? 1 : 0;
        versionLines +=
            line.level == LogLevel::Info &&
                    line.utf8 == "[OpenGLAPI::OpenGLAPI():75]: OpenGL version 4.5 found."
                ? 1
                : 0;
    }
    EXPECT_EQ(versionLines, 1u);  // llvmpipe offers 4.5
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(&OpenGLAPI::Get(), &context->GetAPI());
}

// Every GL test runs in a debug context whose error messages fail the test at the call.
TEST(OpenGLAPI, AnOpenGLErrorFailsTheTest) {
    ASSERT_NE(GLTestContext::Get(), nullptr);
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_NE(flags & GL_CONTEXT_FLAG_DEBUG_BIT, 0);
    EXPECT_NONFATAL_FAILURE(glEnable(0x7FFF), "OpenGL error");
    // EXPECT_NONFATAL_FAILURE swallows the failure it expects, so the test passes only if glEnable
    // caused one. Reading the error flag also clears it, which keeps it from showing up in a later
    // GL call.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
}

}  // namespace
