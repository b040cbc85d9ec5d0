#include "player/MusicClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kChunk = 1024.0 / 44100.0;  // the mixer's step, 23 ms
constexpr double kFrame = 1.0 / 60.0;
constexpr double kLatency = kChunk;

// The position a mixer shows at `now` when its music started at monotonic `start`: the start of
// the chunk being mixed, one buffer ahead of what is heard.
double MixerPosition(double now, double start) {
    return std::floor((now - start) / kChunk) * kChunk + kLatency;
}

struct Trace {
    std::vector<double> times;   // the clock's time at each frame
    std::vector<double> errors;  // its distance from the true heard time
};

// `frames` frames from monotonic `from`; the music heard at `now` is now - start + shift, and
// `position` may override what the decoder shows (negative: none).
Trace Follow(MusicClock& clock, double from, int frames, double start,
             double (*position)(double now, double start) = MixerPosition) {
    Trace run;
    for (int frame = 0; frame < frames; ++frame) {
        const double now = from + frame * kFrame;
        const double time = clock.Update(position(now, start), now);
        run.times.push_back(time);
        run.errors.push_back(time - (now - start));
    }
    return run;
}

// Frame-to-frame steps of the clock's time.
std::vector<double> Steps(const Trace& run) {
    std::vector<double> steps;
    for (size_t frame = 1; frame < run.times.size(); ++frame) {
        steps.push_back(run.times[frame] - run.times[frame - 1]);
    }
    return steps;
}

TEST(MusicClock, ChunkSizedStepsGiveASmoothTimeOnTheHeardMusic) {
    MusicClock clock(kLatency, 0.0);
    clock.Seek(0.0, 0.0);
    const Trace run = Follow(clock, 0.0, 240, 0.0);
    for (size_t frame = 60; frame < run.errors.size(); ++frame) {
        EXPECT_NEAR(run.errors[frame], 0.0, 0.008) << "frame " << frame;
    }
    for (const double step : Steps(run)) {
        EXPECT_GE(step, 0.0);
        EXPECT_NEAR(step, kFrame, 0.006);  // no chunk-sized jumps in the picture
    }
}

// The user's offset and the clock's start follow the music; the offset is taken off.
TEST(MusicClock, TakesTheOffsetOffTheHeardTime) {
    MusicClock clock(kLatency, 0.1);
    clock.Seek(0.0, 0.0);
    const Trace run = Follow(clock, 0.0, 240, 0.0);
    EXPECT_NEAR(run.errors.back(), -0.1, 0.008);
}

TEST(MusicClock, AbsorbsSmallDriftAndJumpsAtLargeOnes) {
    struct Case {
        double drift;  // the music moves this far at one frame; positive: ahead of the picture
        bool jumps;
    };
    const Case cases[] = {{0.030, false}, {0.035, false}, {0.100, true}, {0.300, true}};
    for (const Case& test : cases) {
        MusicClock clock(kLatency, 0.0);
        clock.Seek(0.0, 0.0);
        Follow(clock, 0.0, 120, 0.0);      // in step after two seconds
        const double start = -test.drift;  // the music now runs `drift` ahead
        const Trace run = Follow(clock, 120 * kFrame, 60, start);
        const double firstError = run.errors[0];
        if (test.jumps) {
            EXPECT_NEAR(firstError, 0.0, kChunk) << test.drift;  // on the music's chunk at once
        } else {
            EXPECT_LT(firstError, -0.6 * test.drift) << test.drift;  // mostly still to absorb
            for (const double step : Steps(run)) {
                EXPECT_LT(step, kFrame + 0.3 * test.drift + 0.006) << test.drift;
            }
        }
        EXPECT_NEAR(run.errors.back(), 0.0, 0.008) << test.drift;
    }
}

// Music that falls behind (a device that was held up) is waited for: the time holds, never
// going back, until the music is there again.
TEST(MusicClock, HoldsForMusicThatFellBehindWithoutGoingBack) {
    MusicClock clock(kLatency, 0.0);
    clock.Seek(0.0, 0.0);
    Follow(clock, 0.0, 120, 0.0);
    const Trace run = Follow(clock, 120 * kFrame, 120, 0.3);  // the music is 300 ms behind
    for (const double step : Steps(run)) {
        EXPECT_GE(step, 0.0);
    }
    EXPECT_NEAR(run.times[10] - run.times[0], 0.0, 1e-9);  // held for the first frames
    EXPECT_NEAR(run.errors.back(), 0.0, 0.008);            // on the music within two seconds
}

double NoPosition(double, double) {
    return -1.0;
}

double StoppedPosition(double, double) {
    return 5.0;
}

// Paused, finished or missing music gives no position: the clock runs on the monotonic time.
// A device that stops mixing stops the clock soon after.
TEST(MusicClock, FallsBackWithoutAPositionAndStopsWithAStoppedDevice) {
    MusicClock clock(kLatency, 0.0);
    clock.Seek(2.0, 10.0);
    const Trace unheld = Follow(clock, 10.0, 30, 0.0, NoPosition);
    EXPECT_FALSE(clock.IsFollowing());
    EXPECT_NEAR(unheld.times.back(), 2.0 + 29 * kFrame, 1e-9);

    clock.Seek(5.0 - kLatency, 20.0);
    const Trace stopped = Follow(clock, 20.0, 60, 0.0, StoppedPosition);
    EXPECT_TRUE(clock.IsFollowing());
    EXPECT_EQ(stopped.times[40], stopped.times.back());
    EXPECT_LE(stopped.times.back(),
              5.0 - kLatency + MusicClock::kMaxExtrapolationSeconds + MusicClock::kJumpSeconds);
}

TEST(MusicClock, OnlyASeekGoesBack) {
    MusicClock clock(kLatency, 0.0);
    clock.Seek(0.0, 0.0);
    Follow(clock, 0.0, 120, 0.0);
    const double before = clock.GetTime();
    // The decoder jumps back a whole second on its own: the time holds.
    EXPECT_GE(clock.Update(MixerPosition(2.0, 0.0) - 1.0, 2.0), before);
    clock.Seek(0.5, 2.1);
    EXPECT_EQ(clock.GetTime(), 0.5);
    // The music's first chunk after the seek is heard a buffer later: the time eases towards it.
    EXPECT_NEAR(clock.Update(0.5 + kLatency, 2.1 + kFrame),
                0.5 + kFrame * (1.0 - MusicClock::kFollowRate), 1e-9);
}

}  // namespace
