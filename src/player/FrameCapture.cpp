/*
 * Maps frame numbers to beats and back, and encodes frames into files named by number. BeatOf
 * computes each beat from the index instead of adding up steps, so rounding does not build up over
 * a long run. CountFrames and VideoRange test their edges with BeatOf itself, so their counts
 * agree with the beats it gives.
 */
#include "player/FrameCapture.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "platform/PngFile.h"

// At tempo 60 and 4 frames per second the step is 0.25 beats. Both must be above zero: the range
// methods divide by the step, and their loops end because beats grow with the index.
FrameCapture::FrameCapture(std::string folder, float beatsPerMinute, double framesPerSecond,
                           int pngLevel)
    : folder(std::move(folder)),
      beatsPerFrame(static_cast<double>(beatsPerMinute) / 60.0 / framesPerSecond),
      pngLevel(pngLevel) {}

bool FrameCapture::MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", folder.c_str(),
            error ? error.message().c_str() : "not a folder");
        return false;
    }
    return true;
}

float FrameCapture::BeatOf(float fromBeat, int64_t index) const {
    return static_cast<float>(static_cast<double>(fromBeat) +
                              static_cast<double>(index) * beatsPerFrame);
}

// Estimated in double precision, then moved to the exact edge of the frames' float beats.
int64_t FrameCapture::CountFrames(float fromBeat, float toBeat) const {
    // Written as a negation so that a NaN beat also counts no frames.
    if (!(fromBeat <= toBeat)) {
        return 0;
    }
    const double span = static_cast<double>(toBeat) - static_cast<double>(fromBeat);
    // The 1 is the frame at `fromBeat` itself: with steps of 0.25, beats 0 to 1 hold 5 frames.
    int64_t count = static_cast<int64_t>(std::floor(span / beatsPerFrame)) + 1;
    while (BeatOf(fromBeat, count) <= toBeat) {
        ++count;
    }
    while (count > 0 && BeatOf(fromBeat, count - 1) > toBeat) {
        --count;
    }
    return count;
}

// Estimated in double precision, then each end moved to the exact edge of the frames' float beats.
FrameCapture::GridRange FrameCapture::VideoRange(float fromBeat, float toBeat) const {
    int64_t first = static_cast<int64_t>(std::ceil(static_cast<double>(fromBeat) / beatsPerFrame));
    while (first > 0 && BeatOf(0.0f, first - 1) >= fromBeat) {
        --first;
    }
    while (BeatOf(0.0f, first) < fromBeat) {
        ++first;
    }
    // The max leaves a reversed range empty. With steps of 0.25, beats 0 to 1 give first 0 and
    // count 4; the frame at beat 1 opens the next range.
    int64_t end = std::max(
        first, static_cast<int64_t>(std::ceil(static_cast<double>(toBeat) / beatsPerFrame)));
    while (end > first && BeatOf(0.0f, end - 1) >= toBeat) {
        --end;
    }
    while (BeatOf(0.0f, end) < toBeat) {
        ++end;
    }
    return {first, end - first};
}

std::string FrameCapture::FileName(int64_t index) {
    char name[32];
    // Numbers past 999999 grow wider rather than being cut, and the longest int64_t still fits the
    // array.
    std::snprintf(name, sizeof(name), "frame-%06" PRId64 ".png", index);
    return name;
}

EncoderQueue::Encode FrameCapture::PngEncoder(int width, int height) const {
    const PngWriteOptions options{pngLevel, true};
    // Captures copies, so the encoder may outlive this object.
    return [folder = folder, width, height, options](const EncoderQueue::Frame& frame,
                                                     std::string& error) {
        const std::string path = (std::filesystem::path(folder) / FileName(frame.index)).string();
        return WritePngFileWith(path, width, height, 4, frame.pixels.data(), options, &error);
    };
}
