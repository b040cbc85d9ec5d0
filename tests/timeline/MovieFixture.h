#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "document/Document.h"
#include "render/PostProcessor.h"
#include "render/RenderTargets.h"
#include "shaders/StubLibrary.h"

// The screen of the timeline tests: the test window's framebuffer, as big as the render targets,
// so that a composited frame lands on it whole.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 180;

// What the player has when it renders a movie: the library of the repository's engine/main/,
// the post-processor made from it and render targets at the screen's size. Made once for all
// tests of a suite (building the post-processor's programs is slow on a software driver).
class MovieTest : public GLTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    RenderTargets& Targets() { return *targets; }

    // RGBA bytes of a rectangle of a framebuffer (0: the screen), bottom row first; a
    // multisampled one is resolved first.
    std::vector<uint8_t> Read(uint32_t frameBuffer, int x, int y, int width, int height);
    std::vector<uint8_t> ReadScreen() { return Read(0, 0, 0, kScreenWidth, kScreenHeight); }
    std::vector<uint8_t> Pixel(uint32_t frameBuffer, int x, int y) {
        return Read(frameBuffer, x, y, 1, 1);
    }
    // Clears colour (to `rgb`) and depth of a framebuffer of the targets' size (0: the screen).
    void Fill(uint32_t frameBuffer, uint32_t rgb);

    static std::unique_ptr<StubLibrary> library;
    static std::unique_ptr<PostProcessor> post;
    static std::unique_ptr<RenderTargets> targets;

private:
    static uint32_t resolveFrameBuffer;
    static uint32_t resolveTexture;
};

// The fixture's file tests/timeline/fixtures/<name>, or a document text given inline, loaded as
// the player loads documents. Null, with a test failure, when it yields no document.
std::shared_ptr<Document> LoadFixture(const std::string& name);
std::shared_ptr<Document> LoadText(const std::string& text);

// Lists the document's nodes and evaluates each, `passes` times, as the player's warm-up does.
void WarmUp(const std::shared_ptr<Document>& document, int passes);

// 0x00RRGGBB as the RGBA bytes a clear to it leaves (alpha 255).
std::vector<uint8_t> Bytes(uint32_t rgb);
