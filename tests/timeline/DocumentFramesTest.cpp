// A whole document played through MovieNode::Render onto the window's framebuffer and compared
// with reference frames kept beside the test (tests/timeline/golden/<name>.png).
//
// two-scenes.lumo, beats 0 to 16:
//   track 0  [ A: red box on a floor, 0..8 ][ B: blue tower, depth of field, 8..16 ]
//   track 1              [ lamp over both, clears depth only, 4..12 ]
// The box turns and starts to glow in its clip's time (splines); the tower's colour follows the
// global beat time (Global Time through MAdd); the lamp pulses and blooms.
//
// Set LUMO_UPDATE_GOLDEN=1 to rewrite the reference frames from the current output, and look at
// them before committing; LUMO_FRAME_DIR=<folder> writes every frame there as well.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MovieFixture.h"
#include "PngFile.h"
#include "graph/GlobalTimeNode.h"
#include "timeline/MovieNode.h"

namespace {

// Channels may differ by this much: the software driver's rounding is not the same on every CPU.
constexpr int kTolerance = 4;

std::string GoldenFrame(const std::string& name) {
    return std::string(LUMO_TEST_DATA) + "/timeline/golden/" + name + ".png";
}

// "" when every channel is within the tolerance; otherwise how many pixels are not, and the
// first of them.
std::string CompareFrames(const std::vector<uint8_t>& actual,
                          const std::vector<uint8_t>& expected) {
    if (actual.size() != expected.size()) {
        return "sizes differ";
    }
    size_t differing = 0;
    std::string first;
    for (size_t i = 0; i < actual.size(); i += 4) {
        bool near = true;
        for (size_t c = 0; c < 4; ++c) {
            near = near && std::abs(actual[i + c] - expected[i + c]) <= kTolerance;
        }
        if (!near && differing++ == 0) {
            const size_t pixel = i / 4;
            first = "first at (" + std::to_string(pixel % kScreenWidth) + ", " +
                    std::to_string(pixel / kScreenWidth) + ")";
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ, " + first;
}

bool IsBlack(const std::vector<uint8_t>& frame) {
    for (size_t i = 0; i < frame.size(); i += 4) {
        if ((frame[i] | frame[i + 1] | frame[i + 2]) != 0) {
            return false;
        }
    }
    return true;
}

using DocumentFrames = MovieTest;

TEST_F(DocumentFrames, TwoScenesOnTwoTracksMatchTheirReferenceFrames) {
    std::shared_ptr<Document> document = LoadFixture("two-scenes.lumo");
    ASSERT_NE(document, nullptr);
    std::shared_ptr<MovieNode> movie = document->GetMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetLength(), 16.0f);
    WarmUp(document, 2);

    const bool update = std::getenv("LUMO_UPDATE_GOLDEN") != nullptr;
    for (const float beat : {2.0f, 6.0f, 10.0f, 14.0f, 17.0f}) {
        const std::string name = "two-scenes-beat-" + std::to_string(static_cast<int>(beat));
        SCOPED_TRACE(name);
        frameCallbacks(beat);
        movie->Render(Targets(), beat);
        const std::vector<uint8_t> frame = ReadScreen();
        EXPECT_TRUE(SaveFrame(name, kScreenWidth, kScreenHeight, frame));
        EXPECT_EQ(IsBlack(frame), beat >= 16.0f);
        if (update) {
            ASSERT_TRUE(WritePng(GoldenFrame(name), kScreenWidth, kScreenHeight, frame));
            continue;
        }
        PngImage expected;
        ASSERT_TRUE(ReadPng(GoldenFrame(name), expected, RowOrder::BottomFirst));
        ASSERT_EQ(expected.width, kScreenWidth);
        ASSERT_EQ(expected.height, kScreenHeight);
        EXPECT_EQ(CompareFrames(frame, expected.rgba), "");
    }
}

}  // namespace
