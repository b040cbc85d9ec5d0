/*
 * Plays the movie in real time: each pass of Run handles input, settles the beat with
 * PlaybackClock, draws it, swaps and does the bookkeeping. That one beat is passed down, so
 * reload, stall, drawing, statistics and trace all refer to the same moment. A reload comes before
 * the draw and replaces movie, length and tempo together. Author mode, GPU timing and the trace
 * are optional, and a null pointer switches their steps off.
 */
#include "player/PlaybackLoop.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "gl/GpuTimer.h"
#include "gl/ProgramCache.h"
#include "gl/ShaderCompileTime.h"
#include "platform/Audio.h"
#include "platform/KeyWatch.h"
#include "platform/Window.h"
#include "player/AuthorMode.h"
#include "player/DemoReload.h"
#include "timeline/MovieNode.h"

namespace {

constexpr double kTitleSeconds = 0.25;  // how often author mode's title is rewritten

// LUMO_STALL's "MS@BEAT"; nothing when unset or not of that form.
std::optional<uint32_t> ReadStall(float& beat) {
    const char* text = std::getenv("LUMO_STALL");
    unsigned milliseconds = 0;
    // Both numbers must be read: "300@8" gives 300 ms at beat 8, while "300" alone gives one
    // conversion and no stall.
    if (text == nullptr || std::sscanf(text, "%u@%f", &milliseconds, &beat) != 2) {
        return std::nullopt;
    }
    return milliseconds;
}

// The names of the clips drawing at `beat`, by track.
std::vector<std::string> ClipsPerTrack(const MovieNode& movie, float beat) {
    // One entry per track, left empty where nothing draws. If two clips share a track, the later
    // one in PickClips' order gives the name.
    std::vector<std::string> names(ClipNode::kTrackCount);
    for (const std::shared_ptr<ClipNode>& clip : movie.PickClips(beat)) {
        const int32_t track = clip->GetTrack();
        if (track >= 0 && track < ClipNode::kTrackCount) {
            const std::string_view name = clip->GetName();
            names[static_cast<size_t>(track)] = name.empty() ? "clip" : std::string(name);
        }
    }
    return names;
}

}  // namespace

PlaybackLoop::PlaybackLoop(const PlayerOptions& options, Window& window, Audio* audio,
                           MovieNode& movie, float movieLength, float tempo, TickSource ticks,
                           DrawFunction draw)
    : options(options),
      window(window),
      audio(audio),
      movie(&movie),
      movieLength(movieLength),
      tempoFactor(tempo / 60.0f),
      draw(std::move(draw)),
      keys(std::make_unique<KeyWatch>()),
      clock(tempo, options.clock, audio, options.audioOffsetMs / 1000.0, std::move(ticks)),
      collectStats(options.stats || !options.statsJson.empty()) {
    if (options.dev) {
        author = std::make_unique<AuthorMode>(clock, movieLength);
    }
    if (collectStats) {
        gpuTimer = std::make_unique<GpuTimer>();
        stats.refreshMilliseconds = window.GetRefreshMilliseconds();
    }
    stallMilliseconds = ReadStall(stallBeat);
    if (const char* path = std::getenv("LUMO_CLOCK_TRACE")) {
        // A file that cannot be opened leaves trace null, and Trace then writes nothing.
        trace.reset(std::fopen(path, "w"));
    }
}

// Defined here, where AuthorMode, GpuTimer and KeyWatch are complete types; the header only
// declares them, and unique_ptr needs the full type to delete one.
PlaybackLoop::~PlaybackLoop() = default;

void PlaybackLoop::SetReload(DemoReload* reloadToPoll, std::function<PlayingMovie()> playing) {
    reload = reloadToPoll;
    playingAfterReload = std::move(playing);
}

void PlaybackLoop::SetStartUpTimes(double loadingSeconds, double warmUpSeconds) {
    stats.loadingSeconds = loadingSeconds;
    stats.warmUpSeconds = warmUpSeconds;
}

void PlaybackLoop::SetPrograms(const ProgramCache& cachePrograms) {
    programs = &cachePrograms;
}

int PlaybackLoop::Run() {
    clock.Start(StartBeat());
    sinceStart.Restart();
    frameTime.Restart();
    while (!window.IsCloseRequested()) {
        window.PollEvent();
        if (window.IsEscapeDown() || keys->TakeEscape()) {
            break;
        }
        HandleAuthorKeys();
        const std::optional<float> beat = NextBeat();
        if (!beat) {
            break;
        }
        ReloadWhenChanged(*beat);
        StallWhenAsked(*beat);
        DrawFrame(*beat);
        window.SwapBuffers();
        AfterFrame(*beat);
    }
    return Finish();
}

// A start past the movie would end playback before its first frame: said, and the start is 0.
float PlaybackLoop::StartBeat() const {
    const float beat = options.startBeat.value_or(0.0f);
    if (beat > movieLength) {
        Log(LogLevel::Warning, LOG_PREFIX,
            "--start %g is past the movie's end (%g beats): starting at 0",
            static_cast<double>(beat), static_cast<double>(movieLength));
        return 0.0f;
    }
    return beat;
}

// Keys pressed outside author mode are dropped, so they do not pile up.
void PlaybackLoop::HandleAuthorKeys() {
    for (const SDL_Keycode key : keys->TakePresses()) {
        if (author != nullptr) {
            // This frame's beat is not known yet, so a key acts on the beat last drawn.
            author->HandleKey(key, lastBeat);
        }
    }
}

std::optional<float> PlaybackLoop::NextBeat() {
    float beat = clock.Now();
    if (options.loop && BeatClock::IsPastEnd(beat, movieLength)) {
        // The overshoot is dropped: at beat 64.1 of a 64-beat movie the clock starts again at 0,
        // not at 0.1. The second Now also renews the tick that ReloadWhenChanged reads.
        clock.SeekTo(0.0f);
        beat = clock.Now();
    }
    if (author != nullptr) {
        // Returned before the end check below, so author mode does not stop at the movie's end.
        return author->Adjust(beat);
    }
    if (BeatClock::IsPastEnd(beat, movieLength)) {
        return std::nullopt;
    }
    return beat;
}

// A reload takes its time: the clock goes on from the beat it was at, with the tempo of the
// document now playing, and the music follows.
void PlaybackLoop::ReloadWhenChanged(float beat) {
    if (reload == nullptr || !reload->Poll(clock.GetTicksOfNow(), beat)) {
        return;
    }
    const PlayingMovie playing = playingAfterReload();
    // UpdateTitle reads movie and Trace divides by tempoFactor later in this same frame, so both
    // change along with the clock's tempo.
    movie = playing.movie;
    movieLength = playing.movieLength;
    tempoFactor = playing.tempo / 60.0f;
    clock.ChangeTempo(playing.tempo, beat);
    if (author != nullptr) {
        author->SetMovieLength(movieLength);
    }
    titleFrames = 0;  // the title is rewritten at once
}

void PlaybackLoop::DrawFrame(float beat) {
    if (gpuTimer != nullptr) {
        // The pair encloses the draw alone: the swap stays out of the GPU figure but counts in
        // frameTime.
        gpuTimer->BeginFrame();
    }
    draw(beat);
    if (gpuTimer != nullptr) {
        gpuTimer->EndFrame();
    }
    lastBeat = beat;
}

// A frame's time runs from the end of one swap to the end of the next.
void PlaybackLoop::AfterFrame(float beat) {
    if (collectStats) {
        stats.frames.Add(frameTime.Seconds() * 1000.0, beat);
    }
    frameTime.Restart();
    ++titleFrames;
    if (author != nullptr) {
        UpdateTitle(beat);
    }
    Trace(beat);
}

void PlaybackLoop::UpdateTitle(float beat) {
    const double seconds = titleTime.Seconds();
    if (seconds < kTitleSeconds && titleFrames > 1) {
        return;
    }
    std::string title = author->Title(beat, titleFrames / seconds, ClipsPerTrack(*movie, beat));
    if (reload != nullptr && !reload->GetFailure().empty()) {
        title += " \xc2\xb7 reload failed: " + reload->GetFailure();
    }
    window.SetTitle(title);
    titleTime.Restart();
    titleFrames = 0;
}

void PlaybackLoop::StallWhenAsked(float beat) {
    if (!stallMilliseconds || beat < stallBeat) {
        return;
    }
    Log(LogLevel::Info, LOG_PREFIX, "LUMO_STALL: stalling %u ms at beat %.2f", *stallMilliseconds,
        static_cast<double>(beat));
    if (audio != nullptr) {
        audio->HoldDevice(*stallMilliseconds);
    }
    // The beat was chosen before the delay, so this frame is drawn late and the next Now sees the
    // whole gap. Clearing the duration afterwards keeps the stall from happening again.
    SDL_Delay(*stallMilliseconds);
    stallMilliseconds.reset();
}

void PlaybackLoop::Trace(float beat) {
    if (trace == nullptr) {
        return;
    }
    // Runs after the swap, so the decoder's position is read later than the drawn beat was. At 120
    // beats per minute tempoFactor is 2, and beat 16 is written as 8 s. The last column is the
    // choice made in the clock's Start and stays 1 if the position is lost later.
    std::fprintf(trace.get(), "%.4f %.4f %.4f %.4f %d\n", sinceStart.Seconds(),
                 static_cast<double>(beat / tempoFactor),
                 audio != nullptr ? audio->GetMusicPosition() : -1.0,
                 audio != nullptr ? audio->GetOutputLatency() : 0.0,
                 clock.IsFollowingMusic() ? 1 : 0);
}

int PlaybackLoop::Finish() {
    if (!collectStats) {
        return kExitClean;
    }
    // The constructor makes the timer under the same collectStats condition, so it is not null
    // here. Its Finish comes before the milliseconds are read.
    gpuTimer->Finish();
    stats.gpuMilliseconds = gpuTimer->GetMilliseconds();
    stats.compileSeconds = ShaderCompileTime::Seconds();
    if (programs != nullptr) {
        stats.programs = programs->GetCounts();
    }
    return stats.Publish(options.stats, options.statsJson) ? kExitClean : kExitErrors;
}
