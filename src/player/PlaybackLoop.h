#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "player/PlaybackClock.h"
#include "player/PlayerOptions.h"
#include "player/StatsReport.h"
#include "player/Stopwatch.h"

class Audio;
class AuthorMode;
class DemoReload;
class GpuTimer;
class KeyWatch;
class MovieNode;
class ProgramCache;
class Window;

// Playing the demo's movie on the clock until Escape, a closed window or the end of the movie
// (in author mode, until Escape or a closed window; with --loop, until either). At most one window
// event is handled per frame; keys come through a watch, so a tap between frames counts.
//
// Two environment variables serve tests and measurements of the clock; neither is an option:
//   LUMO_STALL=MS@BEAT      once, at the first frame at or past BEAT, the audio device and the
//                           main loop both stop for MS milliseconds (a starved device, a busy
//                           machine), e.g. LUMO_STALL=300@8
//   LUMO_CLOCK_TRACE=FILE   one line per frame: the wall seconds since the start, the seconds the
//                           drawn beat stands for, the music's decoder position in seconds (-1
//                           without one), the output latency, and 1 when the clock followed the
//                           music
class PlaybackLoop {
public:
    using TickSource = PlaybackClock::TickSource;
    using DrawFunction = std::function<void(float beats)>;

    // Everything passed in outlives the loop; `audio` may be null. `draw` draws one frame of the
    // movie into the back buffer.
    PlaybackLoop(const PlayerOptions& options, Window& window, Audio* audio, MovieNode& movie,
                 float movieLength, float tempo, TickSource ticks, DrawFunction draw);
    ~PlaybackLoop();
    PlaybackLoop(const PlaybackLoop&) = delete;
    PlaybackLoop& operator=(const PlaybackLoop&) = delete;

    // What plays after a live reload: the movie, its length and its tempo.
    struct PlayingMovie {
        MovieNode* movie;
        float movieLength;
        float tempo;
    };
    // Author mode's live reload, polled between two frames; `reload` outlives the loop. After a
    // reload was tried, `playing` says what plays now, and the beat stays where it was.
    void SetReload(DemoReload* reload, std::function<PlayingMovie()> playing);

    // The start-up's figures for the statistics.
    void SetStartUpTimes(double loadingSeconds, double warmUpSeconds);
    // The cache whose counts the statistics report at the end; it outlives the loop.
    void SetPrograms(const ProgramCache& programs);
    // The exit status: clean, or errors when the statistics file cannot be written.
    int Run();

private:
    float StartBeat() const;
    void HandleAuthorKeys();
    // The beat of the next frame; nothing when playback is over.
    std::optional<float> NextBeat();
    void ReloadWhenChanged(float beat);
    void DrawFrame(float beat);
    void AfterFrame(float beat);
    void UpdateTitle(float beat);
    void StallWhenAsked(float beat);
    void Trace(float beat);
    int Finish();

    const PlayerOptions& options;
    Window& window;
    Audio* audio;
    MovieNode* movie;
    float movieLength;
    float tempoFactor;
    DrawFunction draw;
    DemoReload* reload = nullptr;
    std::function<PlayingMovie()> playingAfterReload;
    std::unique_ptr<KeyWatch> keys;
    PlaybackClock clock;
    std::unique_ptr<AuthorMode> author;
    std::unique_ptr<GpuTimer> gpuTimer;  // only for statistics
    StatsReport stats;
    const ProgramCache* programs = nullptr;
    bool collectStats = false;
    float lastBeat = 0.0f;

    Stopwatch sinceStart;
    Stopwatch frameTime;
    Stopwatch titleTime;
    int titleFrames = 0;

    std::optional<uint32_t> stallMilliseconds;
    float stallBeat = 0.0f;
    std::unique_ptr<FILE, int (*)(FILE*)> trace{nullptr, &std::fclose};
};
