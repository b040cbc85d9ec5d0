/*
 * Tests the arithmetic that turns milliseconds into beats, decides when a movie is over and
 * replaces a tempo that cannot be played. Each test walks a table of cases with a new clock or log
 * capture per row, so no row depends on another. A failing row prints its tempo.
 */
#include "player/BeatClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LogCapture.h"

namespace {

TEST(BeatClock, TurnsElapsedMillisecondsIntoBeats) {
    struct Case {
        float bpm;
        uint32_t start;
        uint32_t now;
        float beats;
    };
    // Beats are elapsed ms x BPM / 60000: 500 ms at 60 BPM give 0.5. In the wrapped row the
    // unsigned difference is still 0x200, and 512 x 120 / 60000 = 1.024.
    const Case cases[] = {
        {120.0f, 0, 1000, 2.0f},
        {120.0f, 5000, 6000, 2.0f},
        {135.0f, 0, 0, 0.0f},
        {60.0f, 250, 750, 0.5f},
        {120.0f, 0xFFFFFF00u, 0x00000100u, 1.024f},  // the tick counter wrapped: 512 ms
        {135.0f, 0, 3555, 3555.0f * 2.25f / 1000.0f},
    };
    for (const Case& test : cases) {
        BeatClock clock(test.bpm);
        clock.Start(test.start);
        EXPECT_FLOAT_EQ(clock.BeatsAt(test.now), test.beats)
            << test.bpm << " BPM, " << test.start << " to " << test.now;
    }
}

// Playback ends on the first frame whose time passes the movie's length; that frame is not drawn.
TEST(BeatClock, EndsOnTheFirstFramePastTheMovieLength) {
    struct Case {
        float bpm;
        float length;
        uint32_t lastDrawn;  // milliseconds
    };
    const Case cases[] = {
        {135.0f, 8.0f, 3555},  // 8 beats at 135 BPM last 3.5556 s
        {120.0f, 2.0f, 1000},  // exactly on the length is still drawn
        {135.0f, 0.0f, 0},     // only the frames at exactly 0 are drawn
    };
    for (const Case& test : cases) {
        BeatClock clock(test.bpm);
        // A start other than 0 shows that only the time since the start counts.
        clock.Start(100);
        EXPECT_FALSE(BeatClock::IsPastEnd(clock.BeatsAt(100 + test.lastDrawn), test.length))
            << test.bpm << " BPM, length " << test.length;
        // One millisecond later must be past the end: at 135 BPM, 3555 ms are 7.99875 beats and
        // 3556 ms are 8.001.
        EXPECT_TRUE(BeatClock::IsPastEnd(clock.BeatsAt(100 + test.lastDrawn + 1), test.length))
            << test.bpm << " BPM, length " << test.length;
    }
}

TEST(BeatClock, ReplacesATempoThatCannotBePlayedWithTheDefault) {
    struct Case {
        float bpm;
        float used;
    };
    const Case cases[] = {
        {120.0f, 120.0f},
        {0.5f, 0.5f},
        {0.0f, 135.0f},
        {-60.0f, 135.0f},
        {std::numeric_limits<float>::quiet_NaN(), 135.0f},
        {std::numeric_limits<float>::infinity(), 135.0f},
        {-std::numeric_limits<float>::infinity(), 135.0f},
    };
    for (const Case& test : cases) {
        LogCapture log;
        EXPECT_EQ(UsableTempo(test.bpm, "demo/demo.lumo"), test.used) << test.bpm;
        // NaN equals nothing, so its row compares unequal here and expects an error like the other
        // replaced tempos.
        const size_t errors = test.used == test.bpm ? 0u : 1u;
        EXPECT_EQ(log.Count(LogLevel::Error), errors) << log.Dump();
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "demo/demo.lumo: the tempo"), errors)
            << log.Dump();
    }
}

}  // namespace
