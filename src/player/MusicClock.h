#pragma once

// The time of the music as it is heard, in seconds, followed smoothly from the positions the
// music's decoder reports and the monotonic time they are seen at. Nothing here waits or calls a
// device: the caller feeds one position and one timestamp per frame, so a test can feed a table.
//
// The decoder's position moves in steps of one mixing chunk and runs ahead of the sound by the
// output buffer's length. Between two steps the position is extrapolated with the monotonic time;
// the output latency and the user's offset are taken off. The clock then follows that time:
// a difference under kJumpSeconds is absorbed over a few frames, a larger one is jumped at once.
// The time never runs backwards except through Seek: when the music falls behind, the clock
// holds until the music catches up.
class MusicClock {
public:
    static constexpr double kJumpSeconds = 0.040;
    // The part of a small difference absorbed per update: most of it is gone after ten frames.
    static constexpr double kFollowRate = 0.2;
    // A position is extrapolated at most this far past the moment it was first seen: a device
    // that stops mixing stops the clock soon after, instead of letting the picture run away.
    static constexpr double kMaxExtrapolationSeconds = 0.1;

    // `latencySeconds`: how long a mixed chunk waits before it is heard (the output buffer);
    // `offsetSeconds`: the user's correction for a slow display or speaker (later sound: positive).
    MusicClock(double latencySeconds, double offsetSeconds);

    // The clock reads `seconds` at the monotonic time `now`; positions seen before are forgotten.
    void Seek(double seconds, double now);
    // The time for a frame at monotonic `now` (seconds, never decreasing between calls).
    // `position` is the decoder's position in seconds, or negative when there is none (no music,
    // paused, finished, or a decoder that cannot tell): then the clock runs on the monotonic time
    // alone from where it was.
    double Update(double position, double now);

    double GetTime() const { return time; }
    // Whether the last update followed the music.
    bool IsFollowing() const { return following; }
    // The heard time the last update followed; meaningful only while following.
    double GetHeardTime() const { return heard; }

private:
    // The position's step: when it changed, estimated between the frame that still saw the old
    // position and this one.
    void NoteStep(double position, double previousNow, double now);

    double latency;
    double offset;
    double time = 0.0;
    double lastNow = 0.0;
    double heard = 0.0;
    bool following = false;
    bool hasStep = false;
    double stepPosition = 0.0;
    double stepStamp = 0.0;
};
