#pragma once

#include <SDL2/SDL_keycode.h>

#include <optional>
#include <string>
#include <vector>

class PlaybackClock;

// Author mode: the keys that pause, seek and loop while a demo is being made, and what the
// window's title shows. Works on the player's clock, which keeps the music at the same place.
//   Space              pause / resume picture and music
//   Left / Right       the start of the previous / next bar (four beats)
//   Page Up / Down     eight bars back / on
//   Home               the start
//   [ / ]              the loop starts at the current bar / ends after it; Backspace clears it
// At the movie's end the demo pauses on its last frame instead of ending.
class AuthorMode {
public:
    static constexpr float kBeatsPerBar = 4.0f;
    static constexpr int kPageBars = 8;

    AuthorMode(PlaybackClock& clock, float movieLength);

    // After a live reload, the movie now playing may be of another length.
    void SetMovieLength(float length) { movieLength = length; }

    void HandleKey(SDL_Keycode key, float beat);
    // The beat to draw, from the clock's `beat`: wraps at the loop's end, holds at the movie's.
    float Adjust(float beat);

    bool HasLoop() const { return loopStart.has_value() && loopEnd.has_value(); }
    // The loop's beats; meaningful when HasLoop.
    float GetLoopStart() const { return loopStart.value_or(0.0f); }
    float GetLoopEnd() const { return loopEnd.value_or(0.0f); }

    static int BarOf(float beat);
    // "beat 48.25 · bar 13 · 60 fps · 0:intro 3:glow" (bars counted from 1, as musicians do),
    // with "paused" and the loop when there are.
    std::string Title(float beat, double framesPerSecond,
                      const std::vector<std::string>& clipsPerTrack) const;

private:
    void SeekBars(float beat, int bars);
    void SetLoopStart(float beat);
    void SetLoopEnd(float beat);
    void SeekTo(float beat);

    PlaybackClock& clock;
    float movieLength;
    std::optional<float> loopStart;
    std::optional<float> loopEnd;
};
