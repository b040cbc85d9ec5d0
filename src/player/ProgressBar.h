#pragma once

#include <chrono>
#include <cstdint>

// The progress of a capture, an export or a benchmark on stderr: frame, beat, frames per second
// and time left, with a bar. On a terminal one line rewritten in place; otherwise a line a frame.
class ProgressBar {
public:
    explicit ProgressBar(int64_t frames);

    // After frame `index` (from 0), which showed `beat`, is done.
    void Report(int64_t index, float beat);
    // Ends the line on a terminal.
    void Finish() const;
    // Frames done per second so far.
    double FramesPerSecond(int64_t done) const;
    double Seconds() const;

private:
    int64_t frames;
    bool terminal;
    std::chrono::steady_clock::time_point started;
};
