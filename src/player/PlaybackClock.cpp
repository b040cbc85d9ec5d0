/*
 * Turns millisecond ticks and, where possible, the music's position into the beat of a frame.
 * Start chooses between two clocks: MusicClock, which Now feeds with the decoder's position, or
 * BeatClock, whose count is added to startBeat. Start, Resume and both kinds of seek go through
 * Restart, which sets the two clocks to the same beat, so Start has to come before the first Now.
 */
#include "player/PlaybackClock.h"

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "platform/Audio.h"

PlaybackClock::PlaybackClock(float beatsPerMinute, ClockSource source, Audio* audio,
                             double offsetSeconds, TickSource ticks)
    : tempoFactor(beatsPerMinute / 60.0f),
      source(source),
      audio(audio),
      ticks(std::move(ticks)),
      beatClock(beatsPerMinute),
      musicClock(audio != nullptr ? audio->GetOutputLatency() : 0.0, offsetSeconds) {}

void PlaybackClock::Start(float beat) {
    if (audio != nullptr) {
        audio->Play();
        if (beat > 0.0f) {
            audio->Seek(BeatsToSeconds(beat));
        }
    }
    followsMusic = source == ClockSource::Music && CanFollowMusic();
    // Taken before Restart so that the first tick difference is 0.
    lastTick = ticks();
    Restart(beat, lastTick);
}

// Says once why the clock cannot follow the music; the caller asked for it (the default).
bool PlaybackClock::CanFollowMusic() const {
    const char* reason = nullptr;
    if (audio == nullptr || !audio->IsOpen()) {
        reason = "no audio device";
    } else if (!audio->HasMusic()) {
        reason = "no music";
    } else if (audio->GetMusicPosition() < 0.0) {
        reason = "the music's decoder gives no position";
    }
    if (reason == nullptr) {
        return true;
    }
    Log(LogLevel::Info, LOG_PREFIX, "The clock follows the millisecond timer: %s", reason);
    return false;
}

// One reading of the ticks serves both clocks.
void PlaybackClock::Restart(float beat, uint32_t now) {
    startBeat = beat;
    pausedBeat = beat;
    beatClock.Start(now);
    musicClock.Seek(BeatsToSeconds(beat), MonotonicSeconds(now));
}

float PlaybackClock::Now() {
    ticksOfNow = ticks();
    if (paused) {
        return pausedBeat;
    }
    if (!followsMusic) {
        return startBeat + beatClock.BeatsAt(ticksOfNow);
    }
    const double now = MonotonicSeconds(ticksOfNow);
    const double seconds = musicClock.Update(audio->GetMusicPosition(), now);
    // Losing the position leaves followsMusic set: MusicClock goes on by elapsed time and follows
    // the music again once a position returns.
    if (!musicClock.IsFollowing() && !toldMusicLost) {
        Log(LogLevel::Info, LOG_PREFIX,
            "The music gives no position at %.2f s: the clock follows the millisecond timer "
            "until it does",
            seconds);
        toldMusicLost = true;
    }
    return SecondsToBeats(seconds);
}

void PlaybackClock::Pause() {
    if (paused) {
        return;
    }
    // Read before the flag is set, since Now returns the old pausedBeat while paused.
    pausedBeat = Now();
    paused = true;
    if (audio != nullptr) {
        audio->Pause();
    }
}

void PlaybackClock::Resume() {
    if (!paused) {
        return;
    }
    paused = false;
    if (audio != nullptr) {
        audio->Resume();
    }
    // Restart moves both clocks' reference to this tick, so the time spent paused is not counted.
    Restart(pausedBeat, ticks());
}

void PlaybackClock::SeekTo(float beat) {
    if (audio != nullptr) {
        audio->Seek(BeatsToSeconds(beat));
    }
    Restart(beat, ticks());
}

void PlaybackClock::ChangeTempo(float beatsPerMinute, float beat) {
    // The factor comes first because SeekTo converts with it: beat 8 is 4 s at 120 beats per
    // minute but 8 s at 60. SeekTo's Restart also starts the new BeatClock.
    tempoFactor = beatsPerMinute / 60.0f;
    beatClock = BeatClock(beatsPerMinute);
    SeekTo(beat);
}

// The ticks as an unsigned difference from the last reading, so a counter that wraps counts on.
double PlaybackClock::MonotonicSeconds(uint32_t now) {
    // From tick 4294967290 to tick 10 the difference is 16, so 0.016 s is added.
    monotonic += static_cast<double>(static_cast<uint32_t>(now - lastTick)) / 1000.0;
    lastTick = now;
    return monotonic;
}

float PlaybackClock::SecondsToBeats(double seconds) const {
    return static_cast<float>(seconds * static_cast<double>(tempoFactor));
}

double PlaybackClock::BeatsToSeconds(float beat) const {
    return static_cast<double>(beat) / static_cast<double>(tempoFactor);
}
