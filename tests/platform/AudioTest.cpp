/*
 * Exercises audio output from opening a device through loading to playing, together with the log
 * lines each step writes. Audio has to be opened before a file can be loaded, and playing needs a
 * loaded file. Failures are reported through return values and the log, and calling Play after one
 * does nothing.
 */
#include "platform/Audio.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "TempFolder.h"

namespace {

// LUMO_TEST_DATA is a path supplied by the build.
const std::string kMusic = std::string(LUMO_TEST_DATA) + "/player/demo/demo.mp3";

// The tests run with SDL's dummy audio driver, which opens and plays without a sound card.
TEST(Audio, ListsEveryOutputDeviceNumberedFromOneThenOpens) {
    LogCapture log;
    Audio audio;
    ASSERT_TRUE(audio.Open()) << log.Dump();
    EXPECT_TRUE(audio.IsOpen());

    const int devices = SDL_GetNumAudioDevices(0);
    ASSERT_GE(devices, 1);  // the dummy driver's one device
    // The number of lines must equal the number of devices, so a successful open may log nothing
    // else.
    ASSERT_EQ(log.Lines().size(), static_cast<size_t>(devices)) << log.Dump();
    for (int index = 0; index < devices; ++index) {
        const LogCapture::Line& line = log.Lines()[static_cast<size_t>(index)];
        EXPECT_EQ(line.level, LogLevel::Info);
        // SDL counts devices from 0, while the log counts from 1: index 0 appears as "dev 1".
        EXPECT_EQ(line.utf8, "[WinMain():145]: dev " + std::to_string(index + 1) + ": " +
                                 SDL_GetAudioDeviceName(index, 0) + "\n");
    }
}

TEST(Audio, PlaysTheMusicFromItsStart) {
    Audio audio;
    ASSERT_TRUE(audio.Open());
    // Created after Open so that the device lines are not captured and the count of 0 below covers
    // loading and playing alone.
    LogCapture log;
    ASSERT_TRUE(audio.Load(kMusic)) << log.Dump();
    EXPECT_FALSE(audio.IsPlaying());
    audio.Play();
    EXPECT_TRUE(audio.IsPlaying());
    EXPECT_EQ(log.Lines().size(), 0u) << log.Dump();
}

TEST(Audio, MusicThatCannotBePlayedIsOneErrorLineNamingTheFile) {
    const TempFolder folder;
    struct Case {
        std::string path;
        // Empty where the wording comes from the decoder. The search below then only requires the
        // path and the colon after it.
        std::string reason;
    };
    const Case cases[] = {
        {folder.Path() + "missing.mp3", "No such file or directory"},
        {folder.MakeFolder("folder.mp3"), "Is a directory"},
        {folder.Write("text.mp3", "not a sound at all, only some words"), ""},
        {folder.Write("empty.mp3", ""), ""},
    };
    // One object serves all cases, so a failed load must leave it able to try the next file.
    Audio audio;
    ASSERT_TRUE(audio.Open());
    for (const Case& test : cases) {
        // A new capture for each case, so that exactly one line is expected each time.
        LogCapture log;
        EXPECT_FALSE(audio.Load(test.path)) << test.path;
        EXPECT_FALSE(audio.HasMusic());
        ASSERT_EQ(log.Count(LogLevel::Error), 1u) << log.Dump();
        EXPECT_EQ(log.Lines().size(), 1u) << log.Dump();
        const std::string& line = log.Lines()[0].utf8;
        EXPECT_NE(line.find("cannot play " + test.path + ": " + test.reason), std::string::npos)
            << line;
        audio.Play();  // nothing to play: silence, no crash
        EXPECT_FALSE(audio.IsPlaying());
    }
}

TEST(Audio, ADeviceThatDoesNotOpenIsReportedAndTheDemoPlaysSilently) {
    // Override priority also beats a driver chosen through the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    LogCapture log;
    {
        // The inner scope destroys the object while the hint is still in force, so lines from its
        // destruction are captured too.
        Audio audio;
        EXPECT_FALSE(audio.Open());
        EXPECT_FALSE(audio.IsOpen());
        EXPECT_FALSE(audio.Load(kMusic));
        audio.Play();
        EXPECT_FALSE(audio.IsPlaying());
    }
    // The hint is global to the process and would make later tests fail to open a device.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    // One line in total means that the failed Load and the Play after it add none of their own.
    ASSERT_EQ(log.Lines().size(), 1u) << log.Dump();
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // Finding the text at position 0 makes this a prefix check. The size check after it requires
    // some reason to follow.
    EXPECT_EQ(log.Lines()[0].utf8.rfind("[WinMain():148]: Can't initialize audio: ", 0), 0u)
        << log.Dump();
    EXPECT_GT(log.Lines()[0].utf8.size(),
              std::string("[WinMain():148]: Can't initialize audio: ").size());
}

TEST(Audio, OpensSilentlyWithoutListingDevices) {
    LogCapture log;
    Audio audio;
    ASSERT_TRUE(audio.OpenSilent()) << log.Dump();
    // SDL's dummy driver takes the sound without playing it, so music still loads as usual.
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_TRUE(audio.Load(kMusic)) << log.Dump();
    EXPECT_EQ(log.Lines().size(), 0u) << log.Dump();
}

}  // namespace
