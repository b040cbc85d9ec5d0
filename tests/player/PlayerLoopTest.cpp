#include "player/Player.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "LogCapture.h"
#include "PlayerProcess.h"
#include "TempFolder.h"
#include "graph/GlobalTimeNode.h"

namespace {

// Playing the test demo (8 beats at 120 BPM) in a small window, with a clock the test drives.
class PlayerLoop : public testing::Test {
protected:
    void SetUp() override { frameCallbacks.Add(this, &PlayerLoop::OnFrame); }
    void TearDown() override { frameCallbacks.Remove(this, &PlayerLoop::OnFrame); }

    static PlayerOptions Options() {
        PlayerOptions options;
        options.demoFolder = TestDemoFolder();
        options.windowed = true;
        options.width = 32;
        options.height = 32;
        options.vsync = false;
        options.clock = ClockSource::System;  // the test drives the millisecond clock
        return options;
    }

    static void OnFrame(void* context, float beats) {
        static_cast<PlayerLoop*>(context)->frameBeats.push_back(beats);
    }

    std::vector<float> frameBeats;  // the time of every frame the loop drew
};

// SDL's quit event (a closed window) ends playback; one event is handled per frame, and the frame
// that handles the quit is still drawn.
TEST_F(PlayerLoop, TheQuitEventEndsPlayback) {
    int calls = 0;
    Player player(Options(), [&calls]() -> uint32_t {
        if (calls++ == 0) {  // the clock starts: the window is open, the demo loaded
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            SDL_Event event{};
            event.type = SDL_USEREVENT;
            for (int queued = 0; queued < 3; ++queued) {
                SDL_PushEvent(&event);
            }
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
        }
        return 1000;  // the time stands still: only the quit event can end the loop
    });
    EXPECT_EQ(player.Run(), 0);
    EXPECT_EQ(player.GetFramesDrawn(), 4);
    EXPECT_EQ(frameBeats, std::vector<float>(4, 0.0f));
}

// Each frame comes 250 ms after the one before, half a beat at 120 BPM: the beats 0.5 to 8 are
// drawn, 8.5 is past the end of the movie and is not.
TEST_F(PlayerLoop, PlaybackEndsOnTheFirstFramePastTheMovie) {
    uint32_t now = 0xFFFFFF00u;  // the tick counter wraps during playback
    LogCapture log;
    Player player(Options(), [&now]() {
        const uint32_t tick = now;
        now += 250;
        return tick;
    });
    EXPECT_EQ(player.Run(), 0);
    std::vector<float> expected;
    for (int frame = 1; frame <= 16; ++frame) {
        expected.push_back(0.5f * static_cast<float>(frame));
    }
    EXPECT_EQ(frameBeats, expected);
    EXPECT_EQ(player.GetFramesDrawn(), 16);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// The statistics of a played run report what the program cache did: every program asked for was
// linked or shared, and each distinct pair of texts was linked once.
TEST_F(PlayerLoop, TheStatisticsCountThePrograms) {
    const TempFolder folder;
    PlayerOptions options = Options();
    options.statsJson = folder.Path() + "stats.json";
    uint32_t now = 0;
    Player player(options, [&now]() { return now += 1000; });
    ASSERT_EQ(player.Run(), 0);

    std::ifstream file(options.statsJson);
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document json;
    json.Parse(text.str().c_str());
    ASSERT_TRUE(json.IsObject() && json.HasMember("programs")) << text.str();
    const rapidjson::Value& programs = json["programs"];
    const uint64_t linked = programs["linked"].GetUint64();
    EXPECT_GT(linked, 0u) << text.str();
    EXPECT_EQ(linked, programs["distinct"].GetUint64()) << text.str();
    EXPECT_EQ(programs["requested"].GetUint64(), linked + programs["shared"].GetUint64())
        << text.str();
    EXPECT_EQ(programs["failed"].GetUint64(), 0u) << text.str();
    EXPECT_GT(programs["compileSeconds"].GetDouble(), 0.0) << text.str();
    // The run's own figure counts the builds made in the driver's threads too.
    EXPECT_GT(json["compileSeconds"].GetDouble(), 0.0) << text.str();
}

}  // namespace
