/*
 * Checks how command line words become a PlayerOptions, by calling ParseOptions inside the test
 * process instead of starting the player. TryParse builds the argument array and hands back the
 * raw outcome, for tests that expect a refusal. Parse sits on top of it for command lines that
 * must be accepted, and adds those checks itself. The tests look at defaults as well as at set
 * values, because several defaults depend on the mode or on another option.
 */
#include "player/PlayerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses `arguments` (after the program's name); `exitCode` as ParseOptions leaves it.
std::optional<PlayerOptions> TryParse(std::vector<std::string> arguments, int& exitCode) {
    // ParseOptions expects the program's name first, as main gets it. It has to be inserted before
    // the pointers are collected: inserting moves the strings and would leave earlier c_str()
    // pointers dangling.
    arguments.insert(arguments.begin(), "lumo-player");
    std::vector<const char*> argv;
    for (const std::string& word : arguments) {
        argv.push_back(word.c_str());
    }
    // Accepted command lines must leave 0 and refused ones 2, so starting from -1 shows that
    // ParseOptions set the code itself.
    exitCode = -1;
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), exitCode);
}

// Parses `arguments` and expects the player to go on.
PlayerOptions Parse(const std::vector<std::string>& arguments) {
    int exitCode = -1;
    const std::optional<PlayerOptions> options = TryParse(arguments, exitCode);
    EXPECT_TRUE(options.has_value());
    EXPECT_EQ(exitCode, 0);
    // The ASSERT macros need a function returning void, so a refusal is only recorded as a failure
    // above. Default options are then returned, and the caller's checks run on without reading an
    // empty optional.
    return options.value_or(PlayerOptions{});
}

TEST(PlayerOptions, ChoosesTheModeAndTheWindowSize) {
    struct Case {
        std::vector<std::string> arguments;
        PlayerMode mode;
        bool windowed;
        int width;
        int height;
    };
    // A size turns `windowed` on in each of the three modes. Without one, --check and --capture
    // leave it off and still get 1280 x 720, whereas playing gets 0 x 0. The separator may be an
    // upper-case X.
    const Case cases[] = {
        {{}, PlayerMode::Play, false, 0, 0},  // full screen at desktop size
        {{"--windowed"}, PlayerMode::Play, true, 1280, 720},
        {{"--size", "640x360"}, PlayerMode::Play, true, 640, 360},
        {{"--windowed", "--size", "320X200"}, PlayerMode::Play, true, 320, 200},
        {{"--check"}, PlayerMode::Check, false, 1280, 720},
        {{"--check", "--size", "64x48"}, PlayerMode::Check, true, 64, 48},
        {{"--capture", "out"}, PlayerMode::Capture, false, 1280, 720},
        {{"--capture", "out", "--size", "16384x1"}, PlayerMode::Capture, true, 16384, 1},
    };
    for (const Case& test : cases) {
        const PlayerOptions options = Parse(test.arguments);
        EXPECT_EQ(options.mode, test.mode);
        EXPECT_EQ(options.windowed, test.windowed);
        EXPECT_EQ(options.width, test.width);
        EXPECT_EQ(options.height, test.height);
    }
}

TEST(PlayerOptions, ReadsTheCaptureRangeVsyncAndLogLevel) {
    const PlayerOptions defaults = Parse({"--capture", "frames"});
    EXPECT_EQ(defaults.captureFolder, "frames");
    EXPECT_EQ(defaults.framesPerSecond, 60.0);
    EXPECT_FALSE(defaults.fromBeat.has_value());
    EXPECT_FALSE(defaults.toBeat.has_value());
    EXPECT_TRUE(defaults.vsync);
    EXPECT_EQ(defaults.logLevel, LogLevel::Warning);  // warnings and errors, as programs do

    // Equal --from and --to form a valid range of a single beat; PlayerExitTest has 4 to 2
    // refused.
    const PlayerOptions set = Parse({"--capture", "frames", "--fps", "29.97", "--from", "2.5",
                                     "--to", "2.5", "--no-vsync", "--log-level", "Warning"});
    // The exact comparison holds only while the text is read at double precision. Passing 29.97
    // through a float would give a slightly different number.
    EXPECT_EQ(set.framesPerSecond, 29.97);
    EXPECT_EQ(set.fromBeat, 2.5f);
    EXPECT_EQ(set.toBeat, 2.5f);
    EXPECT_FALSE(set.vsync);
    EXPECT_EQ(set.logLevel, LogLevel::Warning);
    EXPECT_EQ(Parse({"--log-level", "error"}).logLevel, LogLevel::Error);
    EXPECT_EQ(Parse({"--log-level", "info"}).logLevel, LogLevel::Info);
    EXPECT_EQ(Parse({"--verbose"}).logLevel, LogLevel::Info);
    EXPECT_EQ(Parse({"-v", "--log-level", "error"}).logLevel, LogLevel::Info);  // --verbose wins
}

TEST(PlayerOptions, ReadsThePlayingOptions) {
    const PlayerOptions defaults = Parse({});
    EXPECT_EQ(defaults.clock, ClockSource::Music);
    EXPECT_EQ(defaults.audioOffsetMs, 0.0);
    EXPECT_FALSE(defaults.startBeat.has_value());
    EXPECT_FALSE(defaults.loop || defaults.dev || defaults.stats);
    EXPECT_EQ(defaults.display, 0);

    // -1000 is the lowest offset accepted here, and "System" shows that a capital letter in the
    // value is allowed.
    const PlayerOptions set =
        Parse({"--clock", "System", "--audio-offset", "-1000", "--start", "48.25", "--loop",
               "--display", "1", "--stats", "--stats-json", "stats.json"});
    EXPECT_EQ(set.clock, ClockSource::System);
    EXPECT_EQ(set.audioOffsetMs, -1000.0);
    EXPECT_EQ(set.startBeat, 48.25f);
    EXPECT_TRUE(set.loop && set.stats);
    EXPECT_EQ(set.display, 1);
    EXPECT_EQ(set.statsJson, "stats.json");
    EXPECT_FALSE(set.windowed);

    // Author mode is windowed unless full screen is asked for.
    const PlayerOptions dev = Parse({"--dev"});
    EXPECT_TRUE(dev.dev && dev.windowed);
    EXPECT_EQ(dev.width, PlayerOptions::kDefaultWidth);
    // An explicit --fullscreen overrides the window that --dev brings, and the width falls back to
    // 0 as in plain playing.
    const PlayerOptions full = Parse({"--dev", "--fullscreen"});
    EXPECT_FALSE(full.windowed);
    EXPECT_EQ(full.width, 0);
}

// The statistics describe the frames of playing or of a benchmark; nothing else has them.
TEST(PlayerOptions, TakesTheStatisticsWhenPlayingOrBenchmarking) {
    struct Case {
        std::vector<std::string> arguments;
        bool accepted;
    };
    const Case cases[] = {
        {{"--stats"}, true},
        {{"--benchmark", "--stats"}, true},
        {{"--benchmark", "--stats-json", "stats.json"}, true},
        {{"--benchmark", "--from", "2", "--stats", "--stats-json", "stats.json"}, true},
        {{"--check", "--stats"}, false},
        {{"--capture", "frames", "--stats"}, false},
        {{"--video", "out.mp4", "--stats-json", "stats.json"}, false},
        {{"--benchmark", "--loop"}, false},  // the other playing options stay with playing
    };
    for (const Case& test : cases) {
        int exitCode = -1;
        // The refusal is printed in this very process. GoogleTest allows one stderr capture at a
        // time, so each pass has to end its own with GetCapturedStderr before the next begins.
        testing::internal::CaptureStderr();
        const std::optional<PlayerOptions> options = TryParse(test.arguments, exitCode);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string& first = test.arguments.front();
        EXPECT_EQ(options.has_value(), test.accepted) << first << " " << err;
        if (!test.accepted) {
            EXPECT_EQ(exitCode, 2) << first;
            // Checking the reason keeps a case from passing because it was refused for something
            // else, such as a misspelled option.
            EXPECT_NE(err.find("only applies to playing"), std::string::npos) << err;
        }
    }
}

TEST(PlayerOptions, NamesTheDemoFilesRelativeToTheDemoFolder) {
    struct Case {
        std::string folder;
        std::string path;
    };
    // A slash is added only where it is needed: not after an empty folder, which would turn the
    // name into one at the root, and not after a folder that already ends in one.
    const Case cases[] = {
        {"", "demo.lumo"},  // the working folder: the plain name
        {"demos/afterglow", "demos/afterglow/demo.lumo"},
        {"demos/afterglow/", "demos/afterglow/demo.lumo"},
        {"/", "/demo.lumo"},
    };
    for (const Case& test : cases) {
        PlayerOptions options;
        options.demoFolder = test.folder;
        EXPECT_EQ(options.PathOf("demo.lumo"), test.path) << test.folder;
    }
    EXPECT_EQ(Parse({std::string(LUMO_TEST_DATA)}).demoFolder, LUMO_TEST_DATA);
    EXPECT_EQ(Parse({}).demoFolder, "");
}

}  // namespace
