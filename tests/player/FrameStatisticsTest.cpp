/*
 * Checks frame-time statistics against sets small enough to work out by hand. One holds each whole
 * millisecond from 1 to 100 once, so a percentile and its rank are the same number. Another sorts
 * frames into bars of four beats, and the last is empty.
 */
#include "player/FrameStatistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Frame times 1 to 100 ms, in a shuffled order, at beats a quarter apart.
FrameStatistics OneToAHundred() {
    FrameStatistics statistics;
    for (int i = 0; i < 100; ++i) {
        // 37 shares no factor with 100, so no time repeats: i = 0, 1, 2 give 1, 38, 75 ms.
        const int milliseconds = (i * 37) % 100 + 1;
        statistics.Add(milliseconds, i * 0.25f);
    }
    return statistics;
}

TEST(FrameStatistics, PercentilesAreNearestRanks) {
    const FrameStatistics statistics = OneToAHundred();
    struct Case {
        double percent;
        double milliseconds;
    };
    // Fractional ranks round up: 0.5 becomes rank 1 and 99.5 rank 100. Zero percent still gives
    // the first rank.
    const Case cases[] = {{50.0, 50.0}, {95.0, 95.0}, {99.0, 99.0}, {100.0, 100.0},
                          {0.0, 1.0},   {0.5, 1.0},   {99.5, 100.0}};
    for (const Case& test : cases) {
        EXPECT_DOUBLE_EQ(statistics.Percentile(test.percent), test.milliseconds) << test.percent;
    }
    EXPECT_DOUBLE_EQ(statistics.Median(), 50.0);
}

TEST(FrameStatistics, WorstFrameRateAndLateFrames) {
    const FrameStatistics statistics = OneToAHundred();
    const FrameStatistics::Frame worst = statistics.Worst();
    EXPECT_DOUBLE_EQ(worst.milliseconds, 100.0);
    EXPECT_FLOAT_EQ(worst.beat, 27 * 0.25f);  // (27 * 37) % 100 + 1 = 100
    // The frames of 17 to 100 ms.
    EXPECT_EQ(statistics.CountLongerThan(16.7), 84u);
    // Frames over total time, 100 in 5.05 s, not the mean of each frame's rate.
    EXPECT_NEAR(statistics.FramesPerSecond(), 1000.0 * 100 / 5050.0, 1e-9);
}

TEST(FrameStatistics, WorstBarsByTotalTime) {
    FrameStatistics statistics;
    statistics.Add(10.0, 0.5f);            // bar 0
    statistics.Add(10.0, 3.9f);            // bar 0: 20 in all
    statistics.Add(50.0, 4.0f);            // bar 1: 50
    statistics.Add(5.0, 9.0f);             // bar 2: 5
    statistics.Add(20.0, 12.5f);           // bar 3: 20, equal to bar 0, so after it
    statistics.Add(999.0, std::nanf(""));  // in no bar
    const std::vector<FrameStatistics::Bar> bars = statistics.WorstBars(3);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].index, 1);
    EXPECT_EQ(bars[1].index, 0);
    EXPECT_EQ(bars[1].frames, 2u);
    EXPECT_EQ(bars[2].index, 3);
    // Only four bars hold frames, so asking for ten gives four; the NaN beat adds no fifth.
    EXPECT_EQ(statistics.WorstBars(10).size(), 4u);
}

TEST(FrameStatistics, EmptyGivesZeros) {
    const FrameStatistics statistics;
    EXPECT_EQ(statistics.Percentile(95.0), 0.0);
    EXPECT_EQ(statistics.FramesPerSecond(), 0.0);
    EXPECT_EQ(statistics.Worst().milliseconds, 0.0);
    EXPECT_TRUE(statistics.WorstBars(8).empty());
}

}  // namespace
