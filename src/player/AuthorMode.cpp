/*
 * Turns key presses into pauses, seeks and loop bounds, working in whole bars counted from 0 and
 * adding 1 only for display. HandleKey acts on the clock at once for pauses and seeks but only
 * stores the loop's bounds. Adjust applies those bounds and the movie's end to the beat it is
 * given, so a loop wraps only if the clock's beat passes through it before drawing. Setting either
 * bound checks it against the other, so that the end stays after the start.
 */
#include "player/AuthorMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "player/PlaybackClock.h"

AuthorMode::AuthorMode(PlaybackClock& clock, float movieLength)
    : clock(clock), movieLength(movieLength) {}

int AuthorMode::BarOf(float beat) {
    // floor puts a beat just below 0 in bar -1, where a cast alone would give 0; 48.25 / 4 = 12.06
    // gives bar 12.
    return static_cast<int>(std::floor(beat / kBeatsPerBar));
}

void AuthorMode::HandleKey(SDL_Keycode key, float beat) {
    switch (key) {
        case SDLK_SPACE:
            clock.IsPaused() ? clock.Resume() : clock.Pause();
            break;
        case SDLK_LEFT:
            SeekBars(beat, -1);
            break;
        case SDLK_RIGHT:
            SeekBars(beat, 1);
            break;
        case SDLK_PAGEUP:
            SeekBars(beat, -kPageBars);
            break;
        case SDLK_PAGEDOWN:
            SeekBars(beat, kPageBars);
            break;
        case SDLK_HOME:
            SeekTo(0.0f);
            break;
        case SDLK_LEFTBRACKET:
            SetLoopStart(beat);
            break;
        case SDLK_RIGHTBRACKET:
            SetLoopEnd(beat);
            break;
        case SDLK_BACKSPACE:
            loopStart.reset();
            loopEnd.reset();
            break;
        default:
            break;
    }
}

// The first beat of the bar `bars` away from the one holding `beat`, inside the movie.
void AuthorMode::SeekBars(float beat, int bars) {
    // From beat 48.25, one bar back is (12 - 1) * 4 = 44, not 48, the start of the current bar.
    const float target = static_cast<float>(BarOf(beat) + bars) * kBeatsPerBar;
    SeekTo(std::clamp(target, 0.0f, movieLength));
}

void AuthorMode::SeekTo(float beat) {
    clock.SeekTo(beat);
}

void AuthorMode::SetLoopStart(float beat) {
    loopStart = static_cast<float>(BarOf(beat)) * kBeatsPerBar;
    if (loopEnd && *loopEnd <= *loopStart) {
        Log(LogLevel::Warning, LOG_PREFIX,
            "The loop's start (bar %d) is after its end: the end is cleared", BarOf(beat) + 1);
        loopEnd.reset();
    }
}

// The loop ends after the current bar, so that bar plays whole.
void AuthorMode::SetLoopEnd(float beat) {
    // At beat 48.25 the end is 13 * 4 = 52, the first beat outside the loop.
    const float end = static_cast<float>(BarOf(beat) + 1) * kBeatsPerBar;
    if (loopStart && end <= *loopStart) {
        Log(LogLevel::Warning, LOG_PREFIX,
            "The loop's end (bar %d) is before its start (bar %d): no loop is set", BarOf(beat) + 1,
            BarOf(*loopStart) + 1);
        return;
    }
    loopEnd = end;
    // An end set alone loops from the movie's start.
    if (!loopStart) {
        loopStart = 0.0f;
    }
}

float AuthorMode::Adjust(float beat) {
    if (HasLoop() && beat >= *loopEnd) {
        SeekTo(*loopStart);
        return *loopStart;
    }
    // A beat equal to the length passes unchanged; only one beyond it seeks back and pauses.
    if (beat > movieLength) {
        clock.SeekTo(movieLength);
        clock.Pause();
        return movieLength;
    }
    return beat;
}

std::string AuthorMode::Title(float beat, double framesPerSecond,
                              const std::vector<std::string>& clipsPerTrack) const {
    char head[128];
    std::snprintf(head, sizeof(head), "beat %.2f \xc2\xb7 bar %d \xc2\xb7 %.0f fps%s",
                  static_cast<double>(beat), BarOf(beat) + 1, framesPerSecond,
                  clock.IsPaused() ? " \xc2\xb7 paused" : "");
    std::string title = head;
    if (HasLoop()) {
        // The end is the next bar's first beat, so one beat is taken off: 52 gives 51, bar 12,
        // shown as 13.
        std::snprintf(head, sizeof(head), " \xc2\xb7 loop bars %d-%d", BarOf(*loopStart) + 1,
                      BarOf(*loopEnd - 1.0f) + 1);
        title += head;
    }
    const char* separator = " \xc2\xb7 ";
    for (size_t track = 0; track < clipsPerTrack.size(); ++track) {
        if (!clipsPerTrack[track].empty()) {
            title += separator + std::to_string(track) + ":" + clipsPerTrack[track];
            separator = " ";
        }
    }
    return title;
}
