#pragma once

#include <memory>

#include "GLTestContext.h"
#include "render/PostProcessor.h"
#include "shaders/StubLibrary.h"

// Base of GL tests that draw as the player does: the stub library of the source tree's
// engine/main/, scanned as the player scans it, and the post-processor made from it. Both are
// the current ones for the length of a test.
class PlayerRenderTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<StubLibrary> library;
    std::unique_ptr<PostProcessor> postProcessor;
};
