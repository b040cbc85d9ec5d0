#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "LogCapture.h"
#include "PlayerProcess.h"
#include "graph/GlobalTimeNode.h"
#include "player/Player.h"

namespace {

// Author mode on the test demo (8 beats at 120 BPM, two bars), keys sent as SDL events between
// frames. The millisecond clock moves 100 ms (0.2 beats) per frame drawn.
class AuthorModeKeys : public testing::Test {
protected:
    void SetUp() override { frameCallbacks.Add(this, &AuthorModeKeys::OnFrame); }
    void TearDown() override { frameCallbacks.Remove(this, &AuthorModeKeys::OnFrame); }

    // Plays with the keys of `script` pressed after the frames they are keyed by; Escape after
    // the last frame of the script. Returns the exit status.
    int Play(std::map<size_t, SDL_Keycode> keys, size_t lastFrame, bool dev = true) {
        script = std::move(keys);
        script[lastFrame] = SDLK_ESCAPE;
        PlayerOptions options;
        options.demoFolder = TestDemoFolder();
        options.dev = dev;
        options.windowed = true;
        options.width = 32;
        options.height = 32;
        options.vsync = false;
        options.clock = ClockSource::System;
        Player run(options, [this]() { return static_cast<uint32_t>(100 * beats.size()); });
        player = &run;
        const int status = run.Run();
        player = nullptr;
        return status;
    }

    // A tap: down and up queued together, both before the next frame looks.
    static void Tap(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    static void OnFrame(void* context, float beat) {
        auto* test = static_cast<AuthorModeKeys*>(context);
        test->beats.push_back(beat);
        test->music.push_back(test->player != nullptr ? test->player->GetMusicPosition() : -1.0);
        const auto key = test->script.find(test->beats.size() - 1);
        if (key != test->script.end()) {
            Tap(key->second);
        }
    }

    std::map<size_t, SDL_Keycode> script;
    std::vector<float> beats;   // the beat of every frame drawn
    std::vector<double> music;  // the music's position at each
    Player* player = nullptr;
};

// Right from inside bar 1 lands on beat 4, the music at 2 s with it; Left goes back to beat 0;
// Page Down stops at the movie's end, where the demo pauses on its last frame; Home goes to 0.
TEST_F(AuthorModeKeys, SeeksByBarsWithTheMusic) {
    LogCapture log;
    EXPECT_EQ(Play({{3, SDLK_RIGHT}, {6, SDLK_LEFT}, {8, SDLK_PAGEDOWN}, {14, SDLK_HOME}}, 16), 0);
    ASSERT_EQ(beats.size(), 17u);
    EXPECT_FLOAT_EQ(beats[3], 0.6f);
    EXPECT_EQ(beats[4], 4.0f);
    EXPECT_NEAR(music[4], 2.0, 0.1);
    EXPECT_FLOAT_EQ(beats[6], 4.4f);
    EXPECT_EQ(beats[7], 0.0f);
    EXPECT_NEAR(music[7], 0.0, 0.1);
    EXPECT_EQ(beats[9], 8.0f);  // the end of the movie
    for (size_t frame = 10; frame <= 14; ++frame) {
        EXPECT_EQ(beats[frame], 8.0f) << "paused at the end, still drawing; frame " << frame;
    }
    EXPECT_EQ(beats[15], 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// Space holds the beat while frames go on being drawn, and goes on from the same beat.
TEST_F(AuthorModeKeys, PauseHoldsTheBeatWhileFramesAreDrawn) {
    EXPECT_EQ(Play({{2, SDLK_SPACE}, {7, SDLK_SPACE}}, 10), 0);
    ASSERT_EQ(beats.size(), 11u);
    EXPECT_FLOAT_EQ(beats[3], 0.6f);  // paused at the time of the frame after the press
    for (size_t frame = 4; frame <= 8; ++frame) {
        EXPECT_EQ(beats[frame], beats[3]) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(beats[9], beats[3] + 0.2f);
    EXPECT_LT(music[5], 0.0);  // the music is paused too
}

// [ and ] in bar 1 loop it: the beat wraps at 4 back to 0; Backspace clears the loop. A loop end
// before its start is refused with a Warning.
TEST_F(AuthorModeKeys, ALoopWrapsAtItsEnd) {
    LogCapture log;
    EXPECT_EQ(Play({{1, SDLK_LEFTBRACKET}, {2, SDLK_RIGHTBRACKET}, {30, SDLK_BACKSPACE}}, 60), 0);
    size_t wraps = 0;
    for (size_t frame = 3; frame <= 31; ++frame) {
        EXPECT_LT(beats[frame], 4.0f) << "frame " << frame;
        wraps += beats[frame] == 0.0f ? 1 : 0;
    }
    EXPECT_GE(wraps, 1u);
    EXPECT_EQ(beats.back(), 8.0f);  // cleared: on to the end
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << log.Dump();

    beats.clear();
    music.clear();
    EXPECT_EQ(
        Play({{1, SDLK_RIGHT}, {3, SDLK_LEFTBRACKET}, {4, SDLK_LEFT}, {6, SDLK_RIGHTBRACKET}}, 50),
        0);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "before its start"), 1u) << log.Dump();
    EXPECT_EQ(beats.back(), 8.0f);  // no loop
}

// Outside author mode an Escape tap, pressed and released between two frames, ends playback.
TEST_F(AuthorModeKeys, AnEscapeTapEndsPlayback) {
    EXPECT_EQ(Play({{1, SDLK_RIGHT}}, 4, false), 0);
    EXPECT_EQ(beats.size(), 5u);
    EXPECT_FLOAT_EQ(beats[2], 0.4f);  // no author keys
}

}  // namespace
