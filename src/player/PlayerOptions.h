#pragma once

#include <optional>
#include <string>

#include "core/Logger.h"

// What the player does after loading the demo.
enum class PlayerMode {
    Play,       // full screen (or windowed) with the music, on the clock
    Check,      // no window shown, no sound: load, build, render a few frames, report
    Capture,    // no window shown, no sound, no clock: every frame at its exact beat to PNG files
    Benchmark,  // the frames of a capture drawn and timed, nothing written
    Video,      // no window shown: the frames of a range and the music to a video file
};

// The process exit status.
enum ExitCode : int {
    kExitClean = 0,     // played, checked or captured without errors
    kExitErrors = 1,    // errors logged under --check, frames not written, or no OpenGL 4.3
    kExitBadInput = 2,  // bad options, a missing demo folder, document or stub folder
};

// What the beat time of playback follows.
enum class ClockSource {
    Music,   // the music as it is heard; the millisecond clock when there is no music position
    System,  // the millisecond clock alone
};

struct PlayerOptions {
    // The folder holding the demo's files; "" is the working folder, whose files are then named
    // without a folder in front.
    std::string demoFolder;
    PlayerMode mode = PlayerMode::Play;
    bool windowed = false;
    // The window's size; 0 x 0 is full screen at desktop size when playing, kDefault* otherwise.
    int width = 0;
    int height = 0;
    bool vsync = true;
    std::string captureFolder;
    double framesPerSecond = 60.0;
    std::optional<float> fromBeat;  // the capture's first frame; 0 when not given
    std::optional<float> toBeat;    // the capture's last beat; the movie's length when not given
    int pngLevel = 1;               // the compression level of captured frames, 0 to 9
    int threads = 0;                // threads writing captured frames; 0: one per core left
    std::string videoFile;
    int crf = 18;
    std::string preset = "veryfast";
    // The least level of log line shown: warnings and errors unless --verbose or --log-level.
    LogLevel logLevel = LogLevel::Warning;

    // Playing.
    ClockSource clock = ClockSource::Music;
    double audioOffsetMs = 0.0;      // later picture for a late sound: within ±kMaxAudioOffsetMs
    std::optional<float> startBeat;  // the beat playback begins at; 0 when not given
    bool loop = false;               // the movie again and again
    int display = 0;                 // the monitor for full screen, from 0
    bool dev = false;                // author mode: keys, live reload; windowed
    bool fullscreen = false;         // full screen even in author mode
    bool stats = false;              // frame statistics on stdout at the end
    std::string statsJson;           // and/or as JSON in this file

    static constexpr double kMaxAudioOffsetMs = 1000.0;
    // Where the texts of every program built are written (--dump-shaders); "" for nowhere.
    std::string shaderDumpFolder;

    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    // The path of one of the demo's files, `name` relative to the demo folder.
    std::string PathOf(const std::string& name) const;
};

// Reads the command line. When the program should end at once (--help, --version or a usage
// error, which CLI11 has printed) returns nothing and sets `exitCode`: 0, or kExitBadInput.
std::optional<PlayerOptions> ParseOptions(int argc, const char* const* argv, int& exitCode);
