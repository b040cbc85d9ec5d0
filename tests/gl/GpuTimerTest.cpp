#include "gl/GpuTimer.h"

#include <GL/glew.h>

#include "GLTestContext.h"

namespace {

using GpuTimerTest = GLTest;

// Timer queries work on the driver the tests run on, and a frame that the GPU has finished is
// never dropped: with each frame finished, every one but the first has its time.
TEST_F(GpuTimerTest, MeasuresEveryFrameOnTheDriver) {
    GpuTimer timer;
    constexpr int kFrames = 12;
    for (int frame = 0; frame < kFrames; ++frame) {
        timer.BeginFrame();
        glClearColor(0.1f * static_cast<float>(frame % 10), 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        timer.EndFrame();
        glFinish();
        EXPECT_LE(timer.GetMilliseconds().size(), static_cast<size_t>(frame));
    }
    timer.Finish();
    EXPECT_EQ(timer.GetMilliseconds().size(), static_cast<size_t>(kFrames - 1));
    for (const double milliseconds : timer.GetMilliseconds()) {
        EXPECT_GE(milliseconds, 0.0);
        EXPECT_LT(milliseconds, 10000.0) << ::testing::PrintToString(timer.GetMilliseconds());
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
