/*
 * Keeps every frame in the order added and works out each figure from the whole list when asked.
 * Nothing is cached, so figures may be read between calls of Add. For the bar rankings, Bars
 * groups the frames by bar, and WorstBars and SlowestBars sort that list through FirstBars with
 * different comparisons.
 */
#include "player/FrameStatistics.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The first `count` of `bars` in the order of `slower`, bars it finds equal in bar order.
template <class Slower>
std::vector<FrameStatistics::Bar> FirstBars(std::vector<FrameStatistics::Bar> bars, size_t count,
                                            Slower slower) {
    // Stable, so ties keep the bar order in which Bars delivers them.
    std::stable_sort(bars.begin(), bars.end(), slower);
    if (bars.size() > count) {
        bars.resize(count);
    }
    return bars;
}

}  // namespace

void FrameStatistics::Add(double milliseconds, float beat) {
    frames.push_back({milliseconds, beat});
}

double FrameStatistics::FramesPerSecond() const {
    double total = 0.0;
    for (const Frame& frame : frames) {
        total += frame.milliseconds;
    }
    // Frames of 10 and 30 ms give 1000 × 2 / 40 = 50, not the mean of their separate rates.
    return total > 0.0 ? 1000.0 * static_cast<double>(frames.size()) / total : 0.0;
}

double FrameStatistics::Percentile(double percent) const {
    if (frames.empty()) {
        return 0.0;
    }
    std::vector<double> times;
    times.reserve(frames.size());
    for (const Frame& frame : frames) {
        times.push_back(frame.milliseconds);
    }
    // Nearest rank: the smallest time that at least `percent` of the frames do not exceed.
    const double clamped = std::clamp(percent, 0.0, 100.0);
    // With 10 frames, 95 percent gives rank ceil(9.5) = 10, the longest, and 50 percent gives rank
    // 5. Rank 0, from 0 percent, takes the shortest frame.
    const size_t rank = static_cast<size_t>(std::ceil(clamped / 100.0 * times.size()));
    const size_t index = rank == 0 ? 0 : rank - 1;
    // Reorders the copied times only; `frames` stays in the order added.
    std::nth_element(times.begin(), times.begin() + index, times.end());
    return times[index];
}

FrameStatistics::Frame FrameStatistics::Worst() const {
    Frame worst{0.0, 0.0f};
    for (const Frame& frame : frames) {
        if (frame.milliseconds > worst.milliseconds) {
            worst = frame;
        }
    }
    return worst;
}

size_t FrameStatistics::CountLongerThan(double milliseconds) const {
    return static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [&](const Frame& f) {
        return f.milliseconds > milliseconds;
    }));
}

std::vector<FrameStatistics::Bar> FrameStatistics::Bars() const {
    std::map<int, Bar> byIndex;
    for (const Frame& frame : frames) {
        // Converting a NaN or infinite value to int would be undefined.
        if (!std::isfinite(frame.beat)) {
            continue;
        }
        // Floor rather than truncation: beat 7.5 falls in bar 1, and beat -1 in bar -1 instead of
        // joining bar 0.
        const int index = static_cast<int>(std::floor(frame.beat / kBeatsPerBar));
        Bar& bar = byIndex.try_emplace(index, Bar{index, 0.0, 0}).first->second;
        bar.totalMilliseconds += frame.milliseconds;
        ++bar.frames;
    }
    std::vector<Bar> bars;
    for (const auto& entry : byIndex) {
        bars.push_back(entry.second);
    }
    return bars;
}

std::vector<FrameStatistics::Bar> FrameStatistics::WorstBars(size_t count) const {
    return FirstBars(Bars(), count, [](const Bar& a, const Bar& b) {
        return a.totalMilliseconds > b.totalMilliseconds;
    });
}

// Compares means without dividing: every bar in the list has a frame.
std::vector<FrameStatistics::Bar> FrameStatistics::SlowestBars(size_t count) const {
    // A bar of 40 ms in 2 frames precedes one of 90 ms in 6, as 40 × 6 = 240 exceeds 90 × 2 = 180;
    // by total time the second would lead.
    return FirstBars(Bars(), count, [](const Bar& a, const Bar& b) {
        return a.totalMilliseconds * static_cast<double>(b.frames) >
               b.totalMilliseconds * static_cast<double>(a.frames);
    });
}
