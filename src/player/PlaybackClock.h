#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "player/BeatClock.h"
#include "player/MusicClock.h"
#include "player/PlayerOptions.h"

class Audio;

// The movie's beat time during playback, with the music kept at the same place: start at a beat,
// pause and resume, seek. Read once per frame with Now(). Owns no device: `audio` (may be null)
// is the player's and outlives the clock.
class PlaybackClock {
public:
    using TickSource = std::function<uint32_t()>;

    PlaybackClock(float beatsPerMinute, ClockSource source, Audio* audio, double offsetSeconds,
                  TickSource ticks);

    // Starts the music and the clock at `beat`. Following the music needs a device, music and a
    // position the decoder can give; without them, one Info line and the millisecond clock.
    void Start(float beat);
    // The beat for this frame; held while paused.
    float Now();
    // The millisecond tick the last Now() read, paused or not: the frame's time for whatever
    // else runs between two frames.
    uint32_t GetTicksOfNow() const { return ticksOfNow; }
    // Picture and music stop together and go on together from the same beat.
    void Pause();
    void Resume();
    bool IsPaused() const { return paused; }
    // Moves picture and music to `beat`, paused or not; the one way the time goes backwards.
    void SeekTo(float beat);
    // A reloaded document's tempo, from `beat`, paused or not; the music is moved to that beat.
    void ChangeTempo(float beatsPerMinute, float beat);
    bool IsFollowingMusic() const { return followsMusic; }
    // The music's heard time in seconds as last followed, and the clock's: for tracing.
    double GetHeardSeconds() const { return musicClock.GetHeardTime(); }
    double GetSeconds() const { return musicClock.GetTime(); }

private:
    bool CanFollowMusic() const;
    void Restart(float beat, uint32_t now);
    double MonotonicSeconds(uint32_t now);
    float SecondsToBeats(double seconds) const;
    double BeatsToSeconds(float beat) const;

    float tempoFactor;
    ClockSource source;
    Audio* audio;
    TickSource ticks;
    BeatClock beatClock;
    MusicClock musicClock;
    bool followsMusic = false;
    bool paused = false;
    bool toldMusicLost = false;  // the music ending or stopping is said once
    float startBeat = 0.0f;      // the system clock counts from here
    float pausedBeat = 0.0f;     // the beat held while paused
    uint32_t lastTick = 0;
    uint32_t ticksOfNow = 0;
    double monotonic = 0.0;  // seconds of ticks seen so far, unwrapped
};
