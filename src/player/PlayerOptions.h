#pragma once

#include <optional>
#include <string>

#include "core/Logger.h"

// What the player does after loading the demo.
enum class PlayerMode {
    Play,     // full screen (or windowed) with the music, on the clock
    Check,    // no window shown, no sound: load, build, render a few frames, report
    Capture,  // no window shown, no sound, no clock: every frame at its exact beat to PNG files
};

// The process exit status.
enum ExitCode : int {
    kExitClean = 0,     // played, checked or captured without errors
    kExitErrors = 1,    // errors logged under --check, frames not written, or no OpenGL 4.3
    kExitBadInput = 2,  // bad options, a missing demo folder, document or stub folder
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
    LogLevel logLevel = LogLevel::Info;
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
