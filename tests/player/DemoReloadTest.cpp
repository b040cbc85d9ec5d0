#include "player/DemoReload.h"

#include <GL/glew.h>
#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "LogCapture.h"
#include "PlayerProcess.h"
#include "TempFolder.h"
#include "gl/ResourceCache.h"
#include "graph/GlobalTimeNode.h"
#include "player/Player.h"
#include "render/PostProcessor.h"
#include "shaders/StubLibrary.h"

namespace {

const char* const kBlend = "engine/main/postprocess/gaussianblur-blend-msaa.shader";
const char* const kSolidFragment = "engine/main/material/solid/solidPass-fragment.shader";

constexpr float kMovieLength = 8.0f;  // the test demo's, in beats

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// What one frame of the demo was drawn with.
struct Frame {
    float beats;
    const StubLibrary* stubs;
    std::string blendText;
    std::string failure;
};

// The test demo (8 beats at 120 BPM) copied with its stub files into a folder of its own and
// played in author mode, on a clock that moves 20 ms per frame. The script edits the files at
// given frames, between two frames, as an editor would while the demo plays.
class DemoReloadLoop : public testing::Test {
protected:
    using Script = std::map<int, std::function<void()>>;

    void SetUp() override {
        std::filesystem::copy(TestDemoFolder(), folder.Path(),
                              std::filesystem::copy_options::recursive);
        frameCallbacks.Add(this, &DemoReloadLoop::OnFrame);
    }
    void TearDown() override {
        frameCallbacks.Remove(this, &DemoReloadLoop::OnFrame);
        SDL_FlushEvent(SDL_QUIT);  // a quit left over would end the next test's playback at once
    }

    // Plays to the end; `script[n]` runs before the n-th frame's time is read.
    void Play(Script script) {
        PlayerOptions options;
        options.demoFolder = folder.Path();
        options.dev = true;
        options.clock = ClockSource::System;  // the test drives the millisecond clock
        options.windowed = true;
        options.width = 32;
        options.height = 32;
        options.vsync = false;
        player = std::make_unique<Player>(options, [this, script]() {
            const auto action = script.find(calls);
            if (action != script.end()) {
                action->second();
            }
            ++calls;
            const uint32_t tick = now;
            now += 20;
            return tick;
        });
        ASSERT_EQ(player->Run(), 0);
    }

    void Write(const std::string& relative, const std::string& bytes) const {
        folder.Write(relative, bytes);
    }
    // As editors that save into a new file and rename it over the old one.
    void WriteAndRename(const std::string& relative, const std::string& bytes) const {
        folder.Write(relative + ".swp", bytes);
        ASSERT_EQ(std::rename((folder.Path() + relative + ".swp").c_str(),
                              (folder.Path() + relative).c_str()),
                  0);
    }
    std::string Original(const std::string& relative) const {
        return ReadAll(TestDemoFolder() + relative);
    }

    const DemoReload& Reload() const { return *player->GetReload(); }

    // Author mode holds the movie's last frame instead of ending: the first frame held there
    // closes the window, and is not counted.
    static void OnFrame(void* context, float beats) {
        auto* self = static_cast<DemoReloadLoop*>(context);
        if (beats >= kMovieLength) {
            if (!self->quitSent) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
                self->quitSent = true;
            }
            return;
        }
        const StubLibrary* stubs = StubLibrary::TryGet();
        const auto blend = stubs->FindStub("postprocess/gaussianblur-blend-msaa");
        const DemoReload* reload = self->player->GetReload();
        self->frames.push_back(Frame{beats, stubs, *blend->GetSourceSlot().Get(),
                                     reload != nullptr ? reload->GetFailure() : "no reload"});
    }

    // Every frame a step of 20 ms after the one before, at `beatsPerMinute` from `from` on.
    void ExpectSteadyBeats(size_t from = 1, float beatsPerMinute = 120.0f) const {
        ASSERT_GT(frames.size(), from);
        for (size_t frame = from; frame < frames.size(); ++frame) {
            EXPECT_NEAR(frames[frame].beats - frames[frame - 1].beats, beatsPerMinute / 3000.0f,
                        1e-3f)
                << "frame " << frame;
        }
    }

    TempFolder folder;
    std::unique_ptr<Player> player;
    std::vector<Frame> frames;
    int calls = 0;
    uint32_t now = 5000;
    bool quitSent = false;
};

// The composite stub edited while the demo plays: the post-processor is rebuilt against a new
// library, swapped in between two frames, and the beat goes on as if nothing happened.
TEST_F(DemoReloadLoop, AChangedStubIsReloadedAtTheSameBeat) {
    LogCapture log;
    const std::string edited = Replaced(Original(kBlend), "VIGNETTE = 0.3", "VIGNETTE = 0.5");
    Play({{20, [&] { WriteAndRename(kBlend, edited); }}});
    EXPECT_EQ(Reload().GetReloadCount(), 1u);
    EXPECT_EQ(Reload().GetFailure(), "");
    EXPECT_EQ(frames.front().blendText, Original(kBlend));
    EXPECT_EQ(frames.back().blendText, edited);
    EXPECT_NE(frames.front().stubs, frames.back().stubs);
    // Five frames of 20 ms after the save the burst is over and the next frame is the new one.
    EXPECT_EQ(frames[23].blendText, Original(kBlend));
    EXPECT_EQ(frames[25].blendText, edited);
    ExpectSteadyBeats();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// A stub that does not compile keeps what was playing, says so, and the next good save
// recovers.
TEST_F(DemoReloadLoop, ABrokenStubKeepsWhatPlaysUntilItIsFixed) {
    LogCapture log;
    const std::string original = Original(kSolidFragment);
    const std::string broken = Replaced(original, "SHADER {", "SHADER { this is no GLSL;");
    const std::string fixed = original + "\n// fixed\n";
    Play({{20, [&] { Write(kSolidFragment, broken); }},
          {60, [&] { Write(kSolidFragment, fixed); }}});
    EXPECT_EQ(Reload().GetReloadCount(), 1u);
    EXPECT_EQ(Reload().GetFailure(), "");
    const StubLibrary* first = frames.front().stubs;
    EXPECT_EQ(frames[40].stubs, first) << "the broken library was not swapped in";
    EXPECT_EQ(frames[40].failure.rfind("stubs: ", 0), 0u) << frames[40].failure;
    EXPECT_LE(frames[40].failure.size(), 67u);
    EXPECT_NE(frames.back().stubs, first);
    EXPECT_EQ(frames.back().failure, "");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "reload of stubs failed"), 1u) << log.Dump();
    ExpectSteadyBeats();
}

// The document re-exported at half the tempo: the beat stays where it was and goes on at the
// new pace; the old document's meshes and textures go back to the cache.
TEST_F(DemoReloadLoop, AChangedDocumentIsReloaded) {
    LogCapture log;
    const std::string slower =
        Replaced(Original("demo.lumo"), "\"default\": 120", "\"default\": 60");
    size_t meshes = 0;
    size_t textures = 0;
    Play({{10,
           [&] {
               meshes = ResourceCache::Get().GetMeshCount();
               textures = ResourceCache::Get().GetTextureCount();
               WriteAndRename("demo.lumo", slower);
           }},
          {30, [&] { WriteAndRename("demo.lumo", Original("demo.lumo")); }},
          {50, [&] { WriteAndRename("demo.lumo", slower); }},
          {70, [&] {
               EXPECT_EQ(ResourceCache::Get().GetMeshCount(), meshes);
               EXPECT_EQ(ResourceCache::Get().GetTextureCount(), textures);
           }}});
    EXPECT_EQ(Reload().GetReloadCount(), 3u);
    ExpectSteadyBeats(57, 60.0f);
    for (size_t frame = 1; frame < frames.size(); ++frame) {
        EXPECT_GT(frames[frame].beats, frames[frame - 1].beats) << "frame " << frame;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// A document that does not parse, then one without a movie: neither replaces what plays.
TEST_F(DemoReloadLoop, ABrokenDocumentKeepsWhatPlays) {
    LogCapture log;
    Play({{10, [&] { Write("demo.lumo", "{\"nodes\": ["); }},
          {30, [&] { Write("demo.lumo", "{\"nodes\": [{\"node\": \"Document\", \"id\": 1}]}"); }},
          {50, [&] { Write("demo.lumo", Original("demo.lumo")); }}});
    EXPECT_EQ(Reload().GetReloadCount(), 0u);
    EXPECT_EQ(frames[20].failure.rfind("demo.lumo: ", 0), 0u) << frames[20].failure;
    EXPECT_EQ(frames[40].failure, "demo.lumo: it has no movie");
    EXPECT_EQ(frames.back().failure, "");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "reload of demo.lumo failed"), 2u) << log.Dump();
    ExpectSteadyBeats();
}

// Saves of the bytes already loaded, every way an editor saves, build no program at all.
TEST_F(DemoReloadLoop, TheSameBytesRebuildNothing) {
    std::unique_ptr<GLCallCounter<__glewLinkProgram>> links;
    Play({{20,
           [&] {
               links = std::make_unique<GLCallCounter<__glewLinkProgram>>();
               WriteAndRename("demo.lumo", Original("demo.lumo"));
               Write(kBlend, Original(kBlend));
               Write(kSolidFragment, Original(kSolidFragment));
               Write("demo.mp3", Original("demo.mp3"));
               Write("notes.txt", "an editor's file beside the demo");
           }},
          {60, [&] { EXPECT_EQ(links->Count(), 0); }}});
    EXPECT_EQ(Reload().GetReloadCount(), 0u);
    EXPECT_EQ(frames.back().failure, "");
}

// Ten saves 20 ms apart are one burst: one reload, of the last text.
TEST_F(DemoReloadLoop, ABurstOfTenWritesIsOneReload) {
    Script script;
    std::string last;
    for (int write = 0; write < 10; ++write) {
        const std::string text = Original(kBlend) + "\n// save " + std::to_string(write) + "\n";
        script[20 + write] = [this, text] { Write(kBlend, text); };
        last = text;
    }
    Play(script);
    EXPECT_EQ(Reload().GetReloadCount(), 1u);
    EXPECT_EQ(frames.back().blendText, last);
}

}  // namespace
