#include "player/PlayerOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>

#ifndef LUMO_VERSION
#define LUMO_VERSION "unknown"
#endif

namespace {

constexpr int kMaxSide = 16384;

const char* const kDescription =
    "lumo-player: plays a real-time demo in step with its music.\n"
    "DEMO_DIR holds demo.lumo, loading.lumo, demo.mp3 and the stub folder engine/main/.\n"
    "Playing ends with Escape, closing the window, or the end of the movie.";

const char* const kFooter =
    "\nExit status:\n"
    "  0  played, checked or captured without errors\n"
    "  1  --check found errors, --capture could not write a frame, or OpenGL 4.3 is missing\n"
    "  2  bad options, or a missing demo folder, demo.lumo or engine/main/\n"
    "\nA missing loading.lumo only skips the loading screen (with a warning).";

// "WxH": two whole numbers from 1 to kMaxSide. False for anything else.
bool ParseSize(const std::string& text, int& width, int& height) {
    int consumed = 0;
    char separator = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%n", &width, &separator, &height, &consumed) != 3 ||
        static_cast<size_t>(consumed) != text.size() || (separator != 'x' && separator != 'X')) {
        return false;
    }
    return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide &&
           text.find_first_of("+- ") == std::string::npos;
}

std::string CheckSize(const std::string& text) {
    int width = 0;
    int height = 0;
    return ParseSize(text, width, height)
               ? std::string()
               : "expected WxH, whole numbers from 1 to " + std::to_string(kMaxSide);
}

std::string CheckFramesPerSecond(const std::string& text) {
    double value = 0.0;
    return CLI::detail::lexical_cast(text, value) && std::isfinite(value) && value > 0.0
               ? std::string()
               : "expected a number above 0";
}

std::string CheckBeat(const std::string& text) {
    double value = 0.0;
    return CLI::detail::lexical_cast(text, value) && std::isfinite(value) && value >= 0.0
               ? std::string()
               : "expected a beat number, 0 or more";
}

LogLevel LevelNamed(const std::string& name) {
    const std::string lower = CLI::detail::to_lower(name);
    return lower == "error"     ? LogLevel::Error
           : lower == "warning" ? LogLevel::Warning
                                : LogLevel::Info;
}

class CommandLine {
public:
    explicit CommandLine(PlayerOptions& options)
        : options(options), app(kDescription, "lumo-player") {
        app.set_version_flag("--version", "lumo-player " LUMO_VERSION);
        app.footer(kFooter);
        AddDemoOptions();
        AddWindowOptions();
        AddModeOptions();
    }

    // 0 to go on; otherwise what to exit with.
    int Parse(int argc, const char* const* argv) {
        try {
            app.parse(argc, argv);
            ApplyMode();
            ApplySize();
            CheckBeatRange();
        } catch (const CLI::ParseError& error) {
            return app.exit(error) == 0 ? 0 : kExitBadInput;
        }
        return -1;
    }

private:
    void AddDemoOptions() {
        app.add_option("DEMO_DIR", options.demoFolder,
                       "the demo folder (default: the working folder)")
            ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
            ->type_name("DIR");
        app.add_option("--log-level", logLevelText, "the least level of log line shown")
            ->check(CLI::IsMember({"info", "warning", "error"}, CLI::ignore_case))
            ->type_name("LEVEL")
            ->capture_default_str();
    }

    void AddWindowOptions() {
        app.add_flag("--windowed", options.windowed, "play in a window of 1280x720 or --size");
        size = app.add_option("--size", sizeText, "the window's size; implies --windowed")
                   ->check(CLI::Validator(CheckSize, ""))
                   ->type_name("WxH");
        app.add_flag("--no-vsync", noVsync, "do not wait for the vertical blank");
        app.add_option(
               "--dump-shaders", options.shaderDumpFolder,
               "write the GLSL of every program that links to DIR, as HASH.vert and HASH.frag")
            ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
            ->type_name("DIR");
    }

    void AddModeOptions() {
        check = app.add_flag(
            "--check", "load and build everything, draw a few frames, report; exit 1 on errors");
        capture = app.add_option("--capture", options.captureFolder,
                                 "write every frame as DIR/frame-NNNNNN.png instead of playing")
                      ->type_name("DIR");
        fps = app.add_option("--fps", options.framesPerSecond, "frames per second of a capture")
                  ->check(CLI::Validator(CheckFramesPerSecond, ""))
                  ->type_name("N")
                  ->capture_default_str();
        from = app.add_option("--from", fromValue, "the beat of a capture's first frame (0)")
                   ->check(CLI::Validator(CheckBeat, ""))
                   ->type_name("BEAT");
        to = app.add_option("--to", toValue, "the last beat a capture covers (the movie's end)")
                 ->check(CLI::Validator(CheckBeat, ""))
                 ->type_name("BEAT");
    }

    void ApplyMode() {
        if (check->count() > 0 && capture->count() > 0) {
            throw CLI::ValidationError("--check", "cannot be used with --capture");
        }
        for (const CLI::Option* captureOnly : {fps, from, to}) {
            if (captureOnly->count() > 0 && capture->count() == 0) {
                throw CLI::RequiresError(captureOnly->get_name(), "--capture");
            }
        }
        options.mode = check->count() > 0     ? PlayerMode::Check
                       : capture->count() > 0 ? PlayerMode::Capture
                                              : PlayerMode::Play;
        options.vsync = !noVsync;
        options.logLevel = LevelNamed(logLevelText);
    }

    void ApplySize() {
        if (size->count() > 0) {
            ParseSize(sizeText, options.width, options.height);
            options.windowed = true;
        } else if (options.windowed || options.mode != PlayerMode::Play) {
            options.width = PlayerOptions::kDefaultWidth;
            options.height = PlayerOptions::kDefaultHeight;
        }
    }

    void CheckBeatRange() {
        if (from->count() > 0) {
            options.fromBeat = static_cast<float>(fromValue);
        }
        if (to->count() > 0) {
            options.toBeat = static_cast<float>(toValue);
        }
        if (options.fromBeat && options.toBeat && *options.fromBeat > *options.toBeat) {
            throw CLI::ValidationError("--from", "the first beat is after --to");
        }
    }

    PlayerOptions& options;
    CLI::App app;
    std::string sizeText;
    std::string logLevelText = "info";
    bool noVsync = false;
    double fromValue = 0.0;
    double toValue = 0.0;
    CLI::Option* size = nullptr;
    CLI::Option* check = nullptr;
    CLI::Option* capture = nullptr;
    CLI::Option* fps = nullptr;
    CLI::Option* from = nullptr;
    CLI::Option* to = nullptr;
};

}  // namespace

std::string PlayerOptions::PathOf(const std::string& name) const {
    if (demoFolder.empty()) {
        return name;
    }
    return demoFolder.back() == '/' ? demoFolder + name : demoFolder + "/" + name;
}

std::optional<PlayerOptions> ParseOptions(int argc, const char* const* argv, int& exitCode) {
    PlayerOptions options;
    const int result = CommandLine(options).Parse(argc, argv);
    if (result >= 0) {
        exitCode = result;
        return std::nullopt;
    }
    exitCode = kExitClean;
    return options;
}
