#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/CallbackSet.h"
#include "core/ErrorCount.h"
#include "player/BeatClock.h"
#include "player/PlayerOptions.h"

// Called once after the shared rendering objects exist. Nothing in the player registers one.
extern CallbackSet<>& startupCallbacks;  // made during static start-up, never destroyed

class Audio;
class DemoReload;
class Document;
class MovieNode;
class OpenGLAPI;
class ResourceCache;
class Stage;
class StubLibrary;
class Window;

// One run of the player: start-up, loading screen, loading and warming up the demo, then playing
// it on the clock, checking it, or drawing its frames off the clock (a capture, a benchmark, a
// video export); shutdown in the reverse order of making. Run once per object.
class Player {
public:
    // Millisecond ticks for the clock; SDL's by default.
    using TickSource = std::function<uint32_t()>;

    explicit Player(PlayerOptions options, TickSource ticks = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The exit status (ExitCode).
    int Run();

    // How many frames of the demo's movie were drawn so far.
    int64_t GetFramesDrawn() const { return framesDrawn; }
    // The live reload of author mode while playing; null otherwise.
    const DemoReload* GetReload() const { return reload.get(); }
    // The music's position in seconds while it plays; negative without one.
    double GetMusicPosition() const;

private:
    // Start-up, in order.
    bool FindDemoFiles();
    bool OpenWindow();
    void StartAudio();
    bool CreateRenderingObjects();
    void ScanStubs();
    void CreateStage();
    bool LoadLoadingDocument();
    void ShowLoadingScreen();
    bool LoadDemoDocument();
    void WarmUp();
    void ReadMovieAndTempo();

    // What follows the start-up.
    int PlayMovie();
    int CheckDemo();
    int RenderOffline();  // a capture, a benchmark or a video export

    // Author mode: the demo's files reloaded between frames, the beat kept.
    void StartReload();

    void DrawFrame(float beats);
    void PrintSummary() const;
    void Shutdown();

    PlayerOptions options;
    TickSource ticks;
    ErrorCount errors;

    std::unique_ptr<Window> window;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<OpenGLAPI> gl;
    std::unique_ptr<ResourceCache> cache;
    std::unique_ptr<StubLibrary> stubs;
    std::unique_ptr<Stage> stage;
    std::shared_ptr<Document> loadingDocument;
    std::shared_ptr<Document> demoDocument;
    std::shared_ptr<MovieNode> movie;
    std::unique_ptr<DemoReload> reload;  // only in author mode

    float movieLength = 0.0f;
    float tempo = BeatClock::kDefaultTempo;
    int64_t framesDrawn = 0;
    double loadingSeconds = 0.0;
    double warmUpSeconds = 0.0;
};
