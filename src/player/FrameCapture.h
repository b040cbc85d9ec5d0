#pragma once

#include <cstdint>
#include <string>

#include "player/EncoderQueue.h"

// Turns the frames of a capture into numbered PNG files: frame i is drawn at exactly the beat
// from + i x tempo / 60 / fps, read back from the window and written as
// <folder>/frame-NNNNNN.png. The same pixels always give the same file.
class FrameCapture {
public:
    // The fastest compression: a frame is written in a blink.
    static constexpr int kDefaultPngLevel = 1;

    FrameCapture(std::string folder, float beatsPerMinute, double framesPerSecond,
                 int pngLevel = kDefaultPngLevel);

    // Makes `folder` and those on the way. False, with an Error line, when it cannot be made.
    static bool MakeFolder(const std::string& folder);

    // The beat of frame `index`, counted from `fromBeat`.
    float BeatOf(float fromBeat, int64_t index) const;
    // How many frames from `fromBeat` lie at or before `toBeat`.
    int64_t CountFrames(float fromBeat, float toBeat) const;
    static std::string FileName(int64_t index);

    // The frames of a video: frame k of the grid counted from beat 0 lies at BeatOf(0, k), and a
    // range holds those with fromBeat <= beat < toBeat, so consecutive ranges share no frame.
    struct GridRange {
        int64_t first = 0;
        int64_t count = 0;
    };
    GridRange VideoRange(float fromBeat, float toBeat) const;

    // Writes frames of RGBA pixels, rows bottom first, as RGB PNG files of `width` x `height`;
    // for the workers of an encoder queue, which may call it side by side.
    EncoderQueue::Encode PngEncoder(int width, int height) const;

private:
    std::string folder;
    double beatsPerFrame;
    int pngLevel;
};
