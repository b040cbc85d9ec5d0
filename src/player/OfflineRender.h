#pragma once

#include <functional>
#include <string>

#include "player/PlayerOptions.h"

class OpenGLAPI;
class Window;

// The runs that draw the demo's movie off the clock, at the beats of a grid of frames a second:
// a capture to PNG files, a benchmark that only times the frames, and a video export with the
// music. Made after the warm-up; the window, the OpenGLAPI and the options outlive it. Each run
// returns the player's exit status (ExitCode).
class OfflineRender {
public:
    // Draws one frame of the movie at a beat into the bound framebuffer.
    using DrawFunction = std::function<void(float beats)>;

    // How long the start-up took, for the benchmark's statistics.
    struct StartUpTimes {
        double loadingSeconds = 0.0;
        double warmUpSeconds = 0.0;
    };

    OfflineRender(const PlayerOptions& options, Window& window, OpenGLAPI& gl, float movieLength,
                  float tempo, DrawFunction draw);

    // Before anything opens: false, with the reason logged, when no video can be written with
    // the options' file and size.
    static bool CheckVideoSettings(const PlayerOptions& options);

    // Drawn, read back and written by encoder threads while the next frames are drawn.
    int Capture();
    // The frames of the same capture, each drawn to its end and timed; nothing read back or
    // written. With --stats or --stats-json, the same report as playing gives, of these frames.
    int Benchmark(StartUpTimes startUp);
    // The grid frames of [from, to) and the music at `musicPath` to the video file; Ctrl-C or
    // SIGTERM ends the picture early and still completes a playable file.
    int ExportVideo(std::string musicPath);

private:
    float FromBeat() const;
    float ToBeat() const;
    void ReportPeakMemory(long encoderKilobytes) const;

    const PlayerOptions& options;
    Window& window;
    OpenGLAPI& gl;
    float movieLength;
    float tempo;
    DrawFunction draw;
};
