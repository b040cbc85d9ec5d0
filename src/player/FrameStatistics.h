#pragma once

#include <cstddef>
#include <vector>

// The frame times of one run and what a person reads from them: frames per second, the median,
// the 95th and 99th percentile, the worst frame with its beat, and the slowest bars. Shared by
// --benchmark and --stats, so that both report the same figures for the same frames.
class FrameStatistics {
public:
    struct Frame {
        double milliseconds;
        float beat;  // the movie's beat the frame showed
    };
    struct Bar {
        int index;  // the bar's number from 0: beats 4 × index to 4 × index + 4
        double totalMilliseconds;
        size_t frames;
    };
    static constexpr float kBeatsPerBar = 4.0f;

    void Add(double milliseconds, float beat);

    size_t Count() const { return frames.size(); }
    const std::vector<Frame>& Frames() const { return frames; }
    // Frames drawn per second of frame time; 0 without frames.
    double FramesPerSecond() const;
    // The nearest-rank percentile of the frame times, `percent` from 0 to 100; 0 without frames.
    double Percentile(double percent) const;
    double Median() const { return Percentile(50.0); }
    // The longest frame; the first of equals. Zero time at beat 0 without frames.
    Frame Worst() const;
    // The frames longer than `milliseconds` (a display's refresh period, say).
    size_t CountLongerThan(double milliseconds) const;
    // Up to `count` bars by their total frame time, longest first; bars of equal time in bar order.
    // Frames at a beat that is not finite belong to no bar.
    std::vector<Bar> WorstBars(size_t count) const;
    // Up to `count` bars by their mean frame time, slowest first; bars of equal means in bar
    // order. In real-time playback every bar takes its own length in total, so the mean is what
    // tells a slow bar.
    std::vector<Bar> SlowestBars(size_t count) const;

private:
    // Every bar that has a frame, in bar order.
    std::vector<Bar> Bars() const;

    std::vector<Frame> frames;
};
