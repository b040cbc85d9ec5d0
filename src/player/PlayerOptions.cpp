/*
 * Turns the command line into a PlayerOptions value, or into an exit status when there is nothing
 * to run. Options are first registered with a CLI11 parser, which writes some values straight into
 * PlayerOptions and keeps others as raw text or numbers in CommandLine. After parsing, a fixed
 * series of steps derives the mode, the playing settings, the window size and the beat range from
 * those raw values, and rejects combinations that do not go together. Each step reads what earlier
 * ones wrote, so their order matters. Errors of the parser and of these steps are thrown as
 * CLI::ParseError types and end in one handler.
 */
#include "player/PlayerOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>

#ifndef LUMO_VERSION
// Must be a string literal when the build defines it, because the --version text is put together
// by joining adjacent literals.
#define LUMO_VERSION "unknown"
#endif
#ifndef LUMO_REVISION
#define LUMO_REVISION "unknown"
#endif

namespace {

// The largest width or height --size accepts, also quoted in its error message.
constexpr int kMaxSide = 16384;

// The option that chose `mode`, for messages about options that do not go with it.
std::string ModeName(PlayerMode mode) {
    // There is no default case, so a compiler that checks enum switches can point out a mode added
    // later without a name here.
    switch (mode) {
        case PlayerMode::Check:
            return "--check";
        case PlayerMode::Capture:
            return "--capture";
        case PlayerMode::Benchmark:
            return "--benchmark";
        case PlayerMode::Video:
            return "--video";
        case PlayerMode::Play:
            break;
    }
    return "playing";
}

const char* const kDescription =
    "lumo-player: plays a real-time demo in step with its music.\n"
    "DEMO_DIR holds demo.lumo, loading.lumo, demo.mp3 and the stub folder engine/main/.\n"
    "Playing ends with Escape, closing the window, or the end of the movie.";

// The statuses are written out as digits, so this text has to change together with the ExitCode
// values and with what Player::Run returns for each failure.
const char* const kFooter =
    "\nExit status:\n"
    "  0  played, checked or captured without errors\n"
    "  1  --check found errors, --capture could not write a frame, --video failed or its\n"
    "     check found a difference, or OpenGL 4.3 is missing\n"
    "  2  bad options, or a missing demo folder, demo.lumo or engine/main/\n"
    "  130, 143  --video ended by Ctrl-C or SIGTERM: the frames so far are in the file\n"
    "\nA missing loading.lumo only skips the loading screen (with a warning).";

// "WxH": two whole numbers from 1 to kMaxSide. False for anything else.
bool ParseSize(const std::string& text, int& width, int& height) {
    // Receives the number of characters read, through %n. That conversion does not count in the
    // result of sscanf, so a full match still returns 3. For "1280x720" it is 8, the whole text;
    // for "1280x720p" it is also 8, but the text has 9 characters and is refused.
    int consumed = 0;
    char separator = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%n", &width, &separator, &height, &consumed) != 3 ||
        static_cast<size_t>(consumed) != text.size() || (separator != 'x' && separator != 'X')) {
        return false;
    }
    // %d would accept a sign or leading spaces, as in "1280x+720", so those characters are refused
    // separately. The two numbers may already have been overwritten when the result is false; use
    // them only after true.
    return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide &&
           text.find_first_of("+- ") == std::string::npos;
}

// A CLI11 validator: an empty string accepts the text, anything else is the error message. The
// parsed numbers are dropped here, and ApplySize parses the same text again.
std::string CheckSize(const std::string& text) {
    int width = 0;
    int height = 0;
    return ParseSize(text, width, height)
               ? std::string()
               : "expected WxH, whole numbers from 1 to " + std::to_string(kMaxSide);
}

// Zero is refused as well as negative rates. The isfinite test is needed because infinity would
// pass the comparison with 0.
std::string CheckFramesPerSecond(const std::string& text) {
    double value = 0.0;
    return CLI::detail::lexical_cast(text, value) && std::isfinite(value) && value > 0.0
               ? std::string()
               : "expected a number above 0";
}

// Shared by --from, --to and --start. Beat 0 is accepted, being the start of the movie.
std::string CheckBeat(const std::string& text) {
    double value = 0.0;
    return CLI::detail::lexical_cast(text, value) && std::isfinite(value) && value >= 0.0
               ? std::string()
               : "expected a beat number, 0 or more";
}

// Testing the absolute value allows the same shift in both directions. The message gives the
// limits as digits, so it must be edited along with kMaxAudioOffsetMs.
std::string CheckAudioOffset(const std::string& text) {
    double value = 0.0;
    return CLI::detail::lexical_cast(text, value) && std::isfinite(value) &&
                   std::fabs(value) <= PlayerOptions::kMaxAudioOffsetMs
               ? std::string()
               : "expected milliseconds from -1000 to 1000";
}

// Any name other than "error" and "warning" gives Info. The IsMember check on --log-level has
// already limited the text to three names in any letter case.
LogLevel LevelNamed(const std::string& name) {
    const std::string lower = CLI::detail::to_lower(name);
    return lower == "error"     ? LogLevel::Error
           : lower == "warning" ? LogLevel::Warning
                                : LogLevel::Info;
}

// Holds the parser together with the raw values it fills in. The parser keeps references to fields
// of this object and of the caller's PlayerOptions, so both must stay where they are until Parse
// has returned.
class CommandLine {
public:
    explicit CommandLine(PlayerOptions& options)
        : options(options), app(kDescription, "lumo-player") {
        // CLI11 handles this flag by throwing a ParseError with status 0, so it leaves Parse
        // through the same handler as an error.
        app.set_version_flag("--version",
                             "lumo-player " LUMO_VERSION " (source revision " LUMO_REVISION ")");
        app.footer(kFooter);
        // Registration happens in the constructor body, when the fields below have their initial
        // values: capture_default_str copies the current value into the help, and the option
        // pointers set here would otherwise be reset to null.
        AddDemoOptions();
        AddWindowOptions();
        AddModeOptions();
        AddOutputOptions();
        AddPlayingOptions();
    }

    // 0 to go on; otherwise what to exit with.
    int Parse(int argc, const char* const* argv) {
        try {
            // The steps after parsing stay inside the try block, so their errors are printed and
            // turned into a status like the parser's own. ApplyMode comes first because the next
            // two read options.mode; ApplyPlaying comes before ApplySize because --dev can turn on
            // windowed, which decides the size.
            app.parse(argc, argv);
            ApplyMode();
            ApplyPlaying();
            ApplySize();
            CheckBeatRange();
        } catch (const CLI::ParseError& error) {
            // Prints the help, the version or the error. Help and version give 0; every other
            // CLI11 code becomes the single status for bad input.
            return app.exit(error) == 0 ? 0 : kExitBadInput;
        }
        // A negative value tells ParseOptions to go on. 0 cannot do that, since it means the
        // program should end successfully after --help or --version.
        return -1;
    }

private:
    void AddDemoOptions() {
        // A name without dashes makes this a positional argument. The empty description keeps the
        // validator's own text out of the help while the folder is still checked.
        app.add_option("DEMO_DIR", options.demoFolder,
                       "the demo folder (default: the working folder)")
            ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
            ->type_name("DIR");
        app.add_option("--log-level", logLevelText, "the least level of log line shown")
            ->check(CLI::IsMember({"info", "warning", "error"}, CLI::ignore_case))
            ->type_name("LEVEL")
            ->capture_default_str();
        app.add_flag("--verbose,-v", verbose, "show every log line, as --log-level info does");
    }

    void AddWindowOptions() {
        app.add_flag("--windowed", options.windowed, "play in a window of 1280x720 or --size");
        // Kept as text until ApplySize. The returned pointer, owned by app, later tells whether
        // the option was given at all.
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
        // The pointers of the four mode options are kept because ApplyMode finds the mode by
        // comparing them.
        check = app.add_flag(
            "--check", "load and build everything, draw a few frames, report; exit 1 on errors");
        capture = app.add_option("--capture", options.captureFolder,
                                 "write every frame as DIR/frame-NNNNNN.png instead of playing")
                      ->type_name("DIR");
        fps = app.add_option("--fps", options.framesPerSecond, "frames per second of a capture")
                  ->check(CLI::Validator(CheckFramesPerSecond, ""))
                  ->type_name("N")
                  ->capture_default_str();
        // A value of 0 could be typed or just be the initial value, so CheckBeatRange asks the
        // option's count before copying it into options.
        from = app.add_option("--from", fromValue, "the beat of a capture's first frame (0)")
                   ->check(CLI::Validator(CheckBeat, ""))
                   ->type_name("BEAT");
        to = app.add_option("--to", toValue, "the last beat a capture covers (the movie's end)")
                 ->check(CLI::Validator(CheckBeat, ""))
                 ->type_name("BEAT");
    }

    // The frames of a capture, a benchmark or a video, and what writes them.
    void AddOutputOptions() {
        benchmark = app.add_flag("--benchmark",
                                 "draw the frames of a capture without writing them; print frames "
                                 "per second and the median, 95th and 99th percentile frame time");
        video = app.add_option("--video", options.videoFile,
                               "export the frames and the music to FILE (.mp4, .mkv or .webm) "
                               "through ffmpeg; --to is then excluded")
                    ->type_name("FILE");
        pngLevel = app.add_option("--png-level", options.pngLevel,
                                  "compression level of captured frames, 0 (fastest) to 9 "
                                  "(smallest)")
                       ->check(CLI::Range(0, 9))
                       ->capture_default_str();
        // No default is captured for the help, so the description explains in words what happens
        // when the option is left out.
        threads = app.add_option("--threads", options.threads,
                                 "threads writing captured frames (one per core beside the "
                                 "renderer's)")
                      ->check(CLI::Range(1, 64));
        crf = app.add_option("--crf", options.crf, "the video's quality, 0 (lossless) to 51")
                  ->check(CLI::Range(0, 51))
                  ->capture_default_str();
        // Unlike --log-level and --clock, these names must be typed in lower case.
        preset = app.add_option("--preset", options.preset, "the H.264 encoder's preset")
                     ->check(CLI::IsMember({"ultrafast", "superfast", "veryfast", "faster", "fast",
                                            "medium", "slow", "slower", "veryslow"}))
                     ->capture_default_str();
    }

    void ApplyMode() {
        const CLI::Option* modes[] = {check, capture, benchmark, video};
        const CLI::Option* chosen = nullptr;
        // Finds the one mode given and refuses a second. With --check and --video, chosen is check
        // when the loop reaches video, so the error names --check and says it cannot be used with
        // --video.
        for (const CLI::Option* mode : modes) {
            if (mode->count() > 0 && chosen != nullptr) {
                throw CLI::ValidationError(chosen->get_name(),
                                           "cannot be used with " + mode->get_name());
            }
            chosen = mode->count() > 0 ? mode : chosen;
        }
        // The frame grid belongs to the modes that draw a range of frames. Plain playing leaves
        // chosen null and --check draws its own few beats, so both refuse these options.
        for (const CLI::Option* rangeOption : {fps, from, to}) {
            if (rangeOption->count() > 0 && (chosen == nullptr || chosen == check)) {
                throw CLI::RequiresError(rangeOption->get_name(),
                                         "--capture, --benchmark or --video");
            }
        }
        // A benchmark writes no images and a video goes through ffmpeg, so these two go with
        // --capture alone.
        for (const CLI::Option* captureOption : {pngLevel, threads}) {
            if (captureOption->count() > 0 && chosen != capture) {
                throw CLI::RequiresError(captureOption->get_name(), "--capture");
            }
        }
        for (const CLI::Option* videoOption : {crf, preset}) {
            if (videoOption->count() > 0 && chosen != video) {
                throw CLI::RequiresError(videoOption->get_name(), "--video");
            }
        }
        // A null chosen matches none of the four pointers and ends as Play.
        options.mode = chosen == check       ? PlayerMode::Check
                       : chosen == capture   ? PlayerMode::Capture
                       : chosen == benchmark ? PlayerMode::Benchmark
                       : chosen == video     ? PlayerMode::Video
                                             : PlayerMode::Play;
        options.vsync = !noVsync;
        // --verbose wins over --log-level: with -v and --log-level error, the level is Info.
        options.logLevel = verbose ? LogLevel::Info : LevelNamed(logLevelText);
    }

    void AddPlayingOptions() {
        app.add_option("--clock", clockText,
                       "what the beat time follows: the music as heard, or the system timer")
            ->check(CLI::IsMember({"music", "system"}, CLI::ignore_case))
            ->type_name("music|system")
            ->capture_default_str();
        app.add_option("--audio-offset", options.audioOffsetMs,
                       "shows the picture MS later (a late projector or speaker: positive)")
            ->check(CLI::Validator(CheckAudioOffset, ""))
            ->type_name("MS");
        // Read into a double of its own, so that options.startBeat keeps its initial value unless
        // the option is given.
        start = app.add_option("--start", startValue, "begin at this beat, the music with it")
                    ->check(CLI::Validator(CheckBeat, ""))
                    ->type_name("BEAT");
        app.add_flag("--loop", options.loop, "play the movie again and again");
        app.add_option("--display", options.display, "the monitor for full screen, from 0")
            ->check(CLI::NonNegativeNumber.description(""))
            ->type_name("N");
        app.add_flag("--dev", options.dev,
                     "author mode: Space pauses, arrows and Page Up/Down seek by bars, Home, "
                     "[ ] Backspace loop; demo.lumo, demo.mp3 and the stubs reload when they "
                     "change; windowed unless --fullscreen");
        fullscreen =
            app.add_flag("--fullscreen", options.fullscreen, "full screen, also in author mode");
        app.add_flag("--stats", options.stats, "frame statistics on stdout at the end");
        app.add_option("--stats-json", options.statsJson, "the frame statistics as JSON in FILE")
            ->type_name("FILE");
    }

    // The playing options make no sense for a check or a capture, which have no clock. The
    // statistics describe the frames of playing or of a benchmark.
    void ApplyPlaying() {
        if (options.mode != PlayerMode::Play) {
            // The names must match the registered ones exactly, because app.count throws for a
            // name it does not know, and that exception is not a ParseError.
            for (const char* name : {"--clock", "--audio-offset", "--start", "--loop", "--dev"}) {
                if (app.count(name) > 0) {
                    throw CLI::ValidationError(
                        name, "only applies to playing, not to " + ModeName(options.mode));
                }
            }
        }
        if (options.mode != PlayerMode::Play && options.mode != PlayerMode::Benchmark) {
            for (const char* name : {"--stats", "--stats-json"}) {
                if (app.count(name) > 0) {
                    throw CLI::ValidationError(name,
                                               "only applies to playing and --benchmark, "
                                               "not to " +
                                                   ModeName(options.mode));
                }
            }
        }
        // Has to come before anything sets windowed by itself, so that the test sees what the user
        // typed. --size is tested separately because it turns on windowed later, in ApplySize.
        if (fullscreen->count() > 0 && (options.windowed || size->count() > 0)) {
            throw CLI::ValidationError("--fullscreen", "cannot be used with --windowed or --size");
        }
        options.clock =
            CLI::detail::to_lower(clockText) == "system" ? ClockSource::System : ClockSource::Music;
        if (start->count() > 0) {
            options.startBeat = static_cast<float>(startValue);
        }
        // Author mode defaults to a window; with --dev --fullscreen the flag stays off and the
        // full screen is kept.
        if (options.dev && !options.fullscreen) {
            options.windowed = true;
        }
    }

    void ApplySize() {
        // Three cases: a given size wins in every mode; a window without one, or a mode that does
        // not play, gets the default size; full-screen playing leaves width and height as
        // PlayerOptions set them.
        if (size->count() > 0) {
            // The result can be ignored because CheckSize accepted this same text during parsing.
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
        // Compared only when both ends were given. Equal beats pass, so --from 8 --to 8 is a valid
        // range, while --from 9 --to 8 is refused.
        if (options.fromBeat && options.toBeat && *options.fromBeat > *options.toBeat) {
            throw CLI::ValidationError("--from", "the first beat is after --to");
        }
    }

    PlayerOptions& options;
    CLI::App app;
    std::string sizeText;
    // This initial value is the default in effect and also the one the help shows.
    std::string logLevelText = "warning";
    bool verbose = false;
    std::string clockText = "music";
    double startValue = 0.0;
    // The option pointers are owned by app and are filled in by the Add methods before Parse uses
    // them.
    CLI::Option* start = nullptr;
    CLI::Option* fullscreen = nullptr;
    bool noVsync = false;
    double fromValue = 0.0;
    double toValue = 0.0;
    CLI::Option* size = nullptr;
    CLI::Option* check = nullptr;
    CLI::Option* capture = nullptr;
    CLI::Option* fps = nullptr;
    CLI::Option* from = nullptr;
    CLI::Option* to = nullptr;
    CLI::Option* benchmark = nullptr;
    CLI::Option* video = nullptr;
    CLI::Option* pngLevel = nullptr;
    CLI::Option* threads = nullptr;
    CLI::Option* crf = nullptr;
    CLI::Option* preset = nullptr;
};

}  // namespace

std::string PlayerOptions::PathOf(const std::string& name) const {
    // An empty folder means the working folder, so the name is returned as a relative path. The
    // test also protects back(), which must not be called on an empty string.
    if (demoFolder.empty()) {
        return name;
    }
    // Adds a slash only when the folder lacks one: "demo" and "demo/" both give "demo/demo.lumo".
    return demoFolder.back() == '/' ? demoFolder + name : demoFolder + "/" + name;
}

std::optional<PlayerOptions> ParseOptions(int argc, const char* const* argv, int& exitCode) {
    PlayerOptions options;
    // The CommandLine lives just for this statement; what it found stays behind in options, which
    // it fills through a reference.
    const int result = CommandLine(options).Parse(argc, argv);
    if (result >= 0) {
        // An empty result does not imply failure: after --help the exit code is 0 and the caller
        // still has nothing to run.
        exitCode = result;
        return std::nullopt;
    }
    exitCode = kExitClean;
    return options;
}
