/*
 * Opens real SDL windows with OpenGL contexts and checks their size, mode, log lines and event
 * handling. The shared test context is obtained before each test, and each test then opens its own
 * window. The checks ask SDL for the current window, so they rely on Open leaving its context
 * current.
 */
#include "platform/Window.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GLTestContext.h"
#include "LogCapture.h"

namespace {

// Holds the shared context, so that the driver stays loaded while windows come and go.
class WindowTest : public testing::Test {
protected:
    // A failed assertion in SetUp makes GoogleTest skip the test body, so no window is opened
    // without the shared context.
    void SetUp() override { ASSERT_NE(GLTestContext::Get(), nullptr); }
};

TEST_F(WindowTest, OpensFullScreenAtDesktopSizeByDefault) {
    LogCapture log;
    const auto window = Window::Open();
    ASSERT_NE(window, nullptr) << log.Dump();

    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY is treated like a missing one: without a display, SDL must be using its
    // offscreen driver.
    if (display == nullptr || display[0] == '\0') {
        EXPECT_EQ(std::string(SDL_GetCurrentVideoDriver()), "offscreen");
    }
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    EXPECT_EQ(window->GetWidth(), desktop.w);
    EXPECT_EQ(window->GetHeight(), desktop.h);
    EXPECT_NE(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    // SDL_QUERY returns the cursor state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    for (const char* what : {"]: OpenGL vendor: ", "]: OpenGL renderer: ", "]: OpenGL version: "}) {
        // Each of the three driver lines must appear exactly once.
        EXPECT_EQ(log.CountContaining(LogLevel::Info, what), 1u) << what << "\n" << log.Dump();
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

TEST_F(WindowTest, OpensWindowedAtTheAskedSizeWithACompatibilityContext) {
    const auto window = Window::Open(40, 30);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWidth(), 40);
    EXPECT_EQ(window->GetHeight(), 30);
    EXPECT_EQ(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN, 0u);

    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // The profile is a bit mask, so the compatibility bit is tested on its own.
    EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);

    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    // Reads the far corner, the last pixel of a 40 × 30 area, so the drawable must cover the whole
    // requested size. This has to come before the swap, after which the back buffer's content is
    // undefined.
    glReadPixels(39, 29, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    window->SwapBuffers();
}

TEST_F(WindowTest, HandlesOneEventPerPollAndNotesAClosedWindow) {
    const auto window = Window::Open(32, 32);
    ASSERT_NE(window, nullptr);
    // Opening a window queues events of its own. Left in place, they would use up the polls below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    // SDL_PushEvent copies the event into the queue, so the same variable can be reused.
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);

    // Takes the user event alone. A poll that emptied the queue would already see the quit event
    // and fail the next check.
    window->PollEvent();
    EXPECT_FALSE(window->IsCloseRequested());
    window->PollEvent();
    EXPECT_TRUE(window->IsCloseRequested());
    EXPECT_FALSE(window->IsEscapeDown());
}

}  // namespace
