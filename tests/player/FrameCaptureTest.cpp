/*
 * Tests how a capture lays frames on beats, counts those in a range, names their files and makes
 * the folder they go to. The count and the beat of a frame are checked together: the last frame
 * counted must lie on the expected beat.
 */
#include "player/FrameCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LogCapture.h"
#include "TempFolder.h"

namespace {

// Frame i lies at from + i x tempo / 60 / fps beats; a capture takes every frame up to its last
// beat, that beat included.
TEST(FrameCapture, PlacesEachFrameOnItsBeatAndCountsThoseInRange) {
    struct Case {
        float bpm;
        double fps;
        float from;
        float to;
        int64_t frames;
        float beatOfLast;
    };
    // At 135 BPM and 60 fps a frame is 2.25 / 60 = 0.0375 beats long. 8 / 0.0375 is 213.3, so
    // frames 0 to 213 fit, which makes 214.
    const Case cases[] = {
        {120.0f, 60.0, 0.0f, 1.0f, 31, 1.0f},  // 30 frames a beat, the last on beat 1
        {120.0f, 60.0, 2.0f, 3.0f, 31, 3.0f},
        {135.0f, 60.0, 0.0f, 8.0f, 214, 213 * 2.25f / 60.0f},
        {135.0f, 24.0, 0.0f, 0.0f, 1, 0.0f},  // a movie of length 0: the one frame at 0
        {60.0f, 1.0, 0.0f, 0.5f, 1, 0.0f},
        {60.0f, 1.0, 0.5f, 3.25f, 3, 2.5f},
        {120.0f, 29.97, 0.0f, 4.0f, 60, static_cast<float>(59 * 2.0 / 29.97)},
    };
    for (const Case& test : cases) {
        const FrameCapture capture("frames", test.bpm, test.fps);
        const int64_t frames = capture.CountFrames(test.from, test.to);
        EXPECT_EQ(frames, test.frames) << test.bpm << " BPM at " << test.fps << " fps";
        EXPECT_FLOAT_EQ(capture.BeatOf(test.from, frames - 1), test.beatOfLast);
        // Compared exactly, as frame 0 must start on the asked beat without rounding.
        EXPECT_EQ(capture.BeatOf(test.from, 0), test.from);
    }
    // A range that ends before it starts holds no frames; the count is 0, not negative.
    EXPECT_EQ(FrameCapture("frames", 120.0f, 60.0).CountFrames(3.0f, 2.0f), 0);
}

TEST(FrameCapture, NamesFramesWithSixDigits) {
    EXPECT_EQ(FrameCapture::FileName(0), "frame-000000.png");
    EXPECT_EQ(FrameCapture::FileName(42), "frame-000042.png");
    // Six digits are the least, not the most: a longer number is written whole.
    EXPECT_EQ(FrameCapture::FileName(1234567), "frame-1234567.png");
}

TEST(FrameCapture, MakesItsFolderOrSaysWhyItCannot) {
    const TempFolder folder;
    EXPECT_TRUE(FrameCapture::MakeFolder(folder.Path() + "a/b/frames"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "a/b/frames"));
    EXPECT_TRUE(FrameCapture::MakeFolder(folder.Path() + "a/b/frames"));  // already there

    // A plain file stands where the folder should go. Both messages begin with its path, so one
    // search finds the two of them.
    const std::string file = folder.Write("file", "x");
    LogCapture log;
    EXPECT_FALSE(FrameCapture::MakeFolder(file));
    EXPECT_FALSE(FrameCapture::MakeFolder(file + "/frames"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot write " + file), 2u) << log.Dump();
}

}  // namespace
