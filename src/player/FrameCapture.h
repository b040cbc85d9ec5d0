#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class Window;

// Turns the frames of a capture into numbered PNG files: frame i is drawn at exactly the beat
// from + i x tempo / 60 / fps, read back from the window and written as
// <folder>/frame-NNNNNN.png. Reports its progress on stderr.
class FrameCapture {
public:
    FrameCapture(std::string folder, float beatsPerMinute, double framesPerSecond);

    // Makes `folder` and those on the way. False, with an Error line, when it cannot be made.
    static bool MakeFolder(const std::string& folder);

    // The beat of frame `index`, counted from `fromBeat`.
    float BeatOf(float fromBeat, int64_t index) const;
    // How many frames from `fromBeat` lie at or before `toBeat`.
    int64_t CountFrames(float fromBeat, float toBeat) const;
    static std::string FileName(int64_t index);

    // Reads the window's back buffer and writes it as frame `index`. False, with an Error line,
    // when the file cannot be written.
    bool WriteFrame(const Window& window, int64_t index) const;
    // One progress line (rewritten in place on a terminal): frame, beat, speed and time left.
    void ReportProgress(int64_t index, int64_t count, float beat) const;
    // Ends the progress line.
    void Finish() const;

private:
    std::string folder;
    double beatsPerFrame;
    std::chrono::steady_clock::time_point started;
};
