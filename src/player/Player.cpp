#include "player/Player.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/Limits.h"
#include "core/System.h"
#include "document/Document.h"
#include "document/JSONDeserializer.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "platform/Audio.h"
#include "platform/GLLoader.h"
#include "platform/Window.h"
#include "player/DemoReload.h"
#include "player/FrameCapture.h"
#include "player/OfflineRender.h"
#include "player/PlaybackLoop.h"
#include "player/Stage.h"
#include "player/StatsReport.h"
#include "player/Stopwatch.h"
#include "render/Material.h"
#include "render/SolidMaterial.h"
#include "shaders/Pass.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"
#include "timeline/MovieNode.h"

CallbackSet<>& startupCallbacks = *new CallbackSet<>();

namespace {

const char* const kDemoFile = "demo.lumo";
const char* const kLoadingFile = "loading.lumo";
const char* const kMusicFile = "demo.mp3";

constexpr int kLoadingFrames = 10;
constexpr int kWarmUpPasses = 20;
constexpr int kCheckedFrames = 4;  // at 0 and at each further quarter of the movie

// The text of a document file; nothing, with "cannot read <path>: <reason>", when it cannot be
// read.
std::optional<std::string> ReadDocumentText(const std::string& path) {
    const std::string reason = System::UnreadableReason(path);
    if (!reason.empty()) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot read %s: %s", path.c_str(), reason.c_str());
        return std::nullopt;
    }
    const std::optional<std::vector<char>> buffer = System::ReadFile(path, Limits::kDocumentBytes);
    if (!buffer) {
        return std::nullopt;
    }
    return std::string(buffer->data(), buffer->size() - 1);
}

// The node the player needs that `document` lacks, or null when it has both.
const char* MissingNode(const Document* document) {
    if (document == nullptr) {
        return "Document";
    }
    if (document->GetMovie() == nullptr) {
        return "movie";
    }
    return document->GetTempo() == nullptr ? "properties" : nullptr;
}

// The document at `path` when it can be played: null, with an Error line naming the document,
// when it has no movie or no properties.
std::shared_ptr<Document> LoadPlayableDocument(const std::string& path, const std::string& text) {
    std::shared_ptr<Document> document = LoadDocument(text);
    if (const char* missing = MissingNode(document.get())) {
        Log(LogLevel::Error, LOG_PREFIX, "%s: the document has no \"%s\" node", path.c_str(),
            missing);
        return nullptr;
    }
    return document;
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::vector<NodePtr> ListNodes(const std::shared_ptr<Document>& document) {
    std::vector<NodePtr> nodes;
    if (document != nullptr) {
        CollectNodes(document, nodes, true);
    }
    return nodes;
}

// The passes of `nodes`, those inside solid materials included, each once.
std::vector<Pass*> ListPasses(const std::vector<NodePtr>& nodes) {
    std::vector<Pass*> passes;
    for (const NodePtr& node : nodes) {
        Pass* pass = dynamic_cast<Pass*>(node.get());
        if (const auto* solid = dynamic_cast<const SolidMaterial*>(node.get())) {
            pass = solid->GetPass().get();
        }
        if (pass != nullptr && std::find(passes.begin(), passes.end(), pass) == passes.end()) {
            passes.push_back(pass);
        }
    }
    return passes;
}

// Lets the driver start on every program the document's first frames will compile (its passes,
// and the shadow pass of its solid materials) before the first of them is waited for.
void SubmitPrograms(const std::shared_ptr<Document>& document) {
    const std::vector<NodePtr> nodes = ListNodes(document);
    for (const Pass* pass : ListPasses(nodes)) {
        pass->SubmitProgram();
    }
    for (const NodePtr& node : nodes) {
        if (const auto* solid = dynamic_cast<const SolidMaterial*>(node.get())) {
            if (const std::shared_ptr<Pass> shadow = solid->GetMaterial()->GetPass(0)) {
                shadow->SubmitProgram();
            }
        }
    }
}

std::string StubName(TypedSlot<StubNode>& slot) {
    const auto stub = std::dynamic_pointer_cast<StubNode>(slot.GetNode());
    if (stub == nullptr) {
        return "(none)";
    }
    return stub->GetMetadata() != nullptr ? stub->GetMetadata()->name : "(unnamed)";
}

// "<path>: N nodes, P passes, B programs built", then one line per pass without a program.
void PrintDocumentSummary(const std::string& path, const std::shared_ptr<Document>& document) {
    if (document == nullptr) {
        std::printf("%s: not loaded\n", path.c_str());
        return;
    }
    const std::vector<NodePtr> nodes = ListNodes(document);
    const std::vector<Pass*> passes = ListPasses(nodes);
    std::vector<Pass*> failed;
    for (Pass* pass : passes) {
        if (!pass->HasProgram()) {
            failed.push_back(pass);
        }
    }
    std::printf("%s: %zu nodes, %zu passes, %zu programs built\n", path.c_str(), nodes.size(),
                passes.size(), passes.size() - failed.size());
    for (Pass* pass : failed) {
        std::printf("  pass \"%s\" has no program (stubs \"%s\" and \"%s\")\n",
                    std::string(pass->GetName()).c_str(),
                    StubName(pass->GetVertexShaderSlot()).c_str(),
                    StubName(pass->GetFragmentShaderSlot()).c_str());
    }
}

// "programs: A asked for, D distinct; L linked, S shared, F failed; T s compiling (how)": shared
// counts the passes handed a program another pass had built; the time is what the compile, link
// and reflection calls took (a driver may finish its machine code at the first draw).
void PrintProgramSummary(const ProgramCounts& counts) {
    std::printf("%s\n", StatsReport::ProgramLine(counts).c_str());
}

}  // namespace

Player::Player(PlayerOptions options, TickSource ticks)
    : options(std::move(options)), ticks(ticks ? std::move(ticks) : TickSource(SDL_GetTicks)) {}

Player::~Player() {
    Shutdown();
}

int Player::Run() {
    if (!FindDemoFiles()) {
        return kExitBadInput;
    }
    if (options.mode == PlayerMode::Capture && !FrameCapture::MakeFolder(options.captureFolder)) {
        return kExitBadInput;
    }
    if (options.mode == PlayerMode::Video && !OfflineRender::CheckVideoSettings(options)) {
        return kExitBadInput;
    }
    if (!OpenWindow()) {
        return kExitErrors;
    }
    StartAudio();
    if (!CreateRenderingObjects()) {
        return kExitErrors;
    }
    ScanStubs();
    CreateStage();
    const Stopwatch startUp;  // the loading and the warm-up, for the statistics
    if (!LoadLoadingDocument()) {
        return kExitBadInput;
    }
    ShowLoadingScreen();
    if (!LoadDemoDocument()) {
        return kExitBadInput;
    }
    loadingSeconds = startUp.Seconds();
    WarmUp();
    warmUpSeconds = startUp.Seconds() - loadingSeconds;
    ReadMovieAndTempo();
    switch (options.mode) {
        case PlayerMode::Check:
            return CheckDemo();
        case PlayerMode::Capture:
        case PlayerMode::Benchmark:
        case PlayerMode::Video:
            return RenderOffline();
        case PlayerMode::Play:
            break;
    }
    return PlayMovie();
}

// Before anything opens: the demo document and the stub folder must be there.
bool Player::FindDemoFiles() {
    const std::string demoPath = options.PathOf(kDemoFile);
    const std::string reason = System::UnreadableReason(demoPath);
    if (!reason.empty()) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot read %s: %s", demoPath.c_str(), reason.c_str());
        return false;
    }
    const std::string stubFolder = options.PathOf(kStubRootFolder);
    if (!IsFolder(stubFolder)) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot read %s: %s", stubFolder.c_str(), "not a folder");
        return false;
    }
    return true;
}

// Playing opens a window on the screen; checking and capturing draw into one that is never shown.
bool Player::OpenWindow() {
    const bool shown = options.mode == PlayerMode::Play;
    window = Window::Open(options.width, options.height, shown, options.display);
    if (window == nullptr) {
        return false;
    }
    window->SetVsync(shown && options.vsync);
    return true;
}

// Only playing makes a sound. Checking loads the music through a device that plays nothing, so a
// missing or broken file is reported; capturing, timing and exporting leave the device alone.
void Player::StartAudio() {
    if (options.mode != PlayerMode::Play && options.mode != PlayerMode::Check) {
        return;
    }
    audio = std::make_unique<Audio>();
    const bool open = options.mode == PlayerMode::Play ? audio->Open() : audio->OpenSilent();
    if (open) {
        audio->Load(options.PathOf(kMusicFile));
    }
}

bool Player::CreateRenderingObjects() {
    gl = std::make_unique<OpenGLAPI>();
    gl->DumpShadersTo(options.shaderDumpFolder);
    if (!HasOpenGLVersion(4, 3)) {
        Log(LogLevel::Error, LOG_PREFIX, "OpenGL 4.3 is not available: the demo cannot be shown");
        return false;
    }
    cache = std::make_unique<ResourceCache>();
    stubs = std::make_unique<StubLibrary>();
    startupCallbacks();
    gl->ResetState();
    return true;
}

void Player::ScanStubs() {
    ScanStubFolder(options.PathOf(kStubRootFolder), *stubs);
}

void Player::CreateStage() {
    stage = std::make_unique<Stage>(window->GetWidth(), window->GetHeight());
}

// A missing loading document only skips the loading screen; one that is there must be readable.
bool Player::LoadLoadingDocument() {
    const std::string path = options.PathOf(kLoadingFile);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        Log(LogLevel::Warning, LOG_PREFIX, "%s is missing: no loading screen", path.c_str());
        return true;
    }
    const std::optional<std::string> text = ReadDocumentText(path);
    if (!text) {
        return false;
    }
    loadingDocument = LoadPlayableDocument(path, *text);
    return true;
}

// Ten frames of the loading document's movie at time 0; no events, no frame callbacks. Nobody
// watches a check or a capture: one frame builds what the loading document needs.
void Player::ShowLoadingScreen() {
    if (loadingDocument == nullptr) {
        return;
    }
    SubmitPrograms(loadingDocument);
    const int frames = options.mode == PlayerMode::Play ? kLoadingFrames : 1;
    for (int frame = 0; frame < frames; ++frame) {
        stage->Render(*loadingDocument->GetMovie(), 0.0f);
        window->SwapBuffers();
    }
}

bool Player::LoadDemoDocument() {
    const std::string path = options.PathOf(kDemoFile);
    const std::optional<std::string> text = ReadDocumentText(path);
    if (!text) {
        return false;
    }
    demoDocument = LoadPlayableDocument(path, *text);
    return demoDocument != nullptr;
}

// Every node of the demo brought up to date, twenty times over: the first pass builds meshes,
// shader sources and programs; later ones redo what the earlier ones made out of date.
void Player::WarmUp() {
    SubmitPrograms(demoDocument);
    for (int pass = 0; pass < kWarmUpPasses; ++pass) {
        for (const NodePtr& node : ListNodes(demoDocument)) {
            Evaluate(node);
        }
    }
}

// Read once: changes during playback move neither the clock nor the end.
void Player::ReadMovieAndTempo() {
    movie = demoDocument->GetMovie();
    movieLength = movie->GetLength();
    tempo = UsableTempo(*demoDocument->GetTempo(), options.PathOf(kDemoFile));
}

// Until Escape, a closed window or the end of the movie, on a clock that follows the music.
int Player::PlayMovie() {
    PlaybackLoop playback(options, *window, audio.get(), *movie, movieLength, tempo, ticks,
                          [this](float beats) { DrawFrame(beats); });
    playback.SetStartUpTimes(loadingSeconds, warmUpSeconds);
    playback.SetPrograms(cache->GetPrograms());
    StartReload();
    if (reload != nullptr) {
        playback.SetReload(reload.get(), [this] {
            ReadMovieAndTempo();
            return PlaybackLoop::PlayingMovie{movie.get(), movieLength, tempo};
        });
    }
    return playback.Run();
}

void Player::StartReload() {
    if (!options.dev) {
        return;
    }
    reload = std::make_unique<DemoReload>(
        options, PlayingDemo{stubs, stage, demoDocument, movie, audio.get(), window->GetWidth(),
                             window->GetHeight()});
    if (!reload->Start()) {
        reload.reset();
    }
}

int Player::CheckDemo() {
    std::vector<float> beats;
    for (int frame = 0; frame < kCheckedFrames; ++frame) {
        const float beat = movieLength * static_cast<float>(frame) / kCheckedFrames;
        if (beats.empty() || beat != beats.back()) {
            beats.push_back(beat);
        }
    }
    for (const float beat : beats) {
        DrawFrame(beat);
        window->SwapBuffers();
    }
    PrintSummary();
    return errors.Get() == 0 ? kExitClean : kExitErrors;
}

// The frames of a capture, a benchmark or a video export, at the beats of their grid.
int Player::RenderOffline() {
    OfflineRender render(options, *window, *gl, movieLength, tempo,
                         [this](float beats) { DrawFrame(beats); });
    switch (options.mode) {
        case PlayerMode::Capture:
            return render.Capture();
        case PlayerMode::Benchmark:
            return render.Benchmark({loadingSeconds, warmUpSeconds});
        default:
            return render.ExportVideo(options.PathOf(kMusicFile));
    }
}

void Player::DrawFrame(float beats) {
    frameCallbacks(beats);
    stage->Render(*movie, beats);
    ++framesDrawn;
}

double Player::GetMusicPosition() const {
    return audio != nullptr ? audio->GetMusicPosition() : -1.0;
}

void Player::PrintSummary() const {
    PrintDocumentSummary(options.PathOf(kLoadingFile), loadingDocument);
    PrintDocumentSummary(options.PathOf(kDemoFile), demoDocument);
    std::printf("movie: %g beats at %g BPM; %" PRId64 " frames drawn\n",
                static_cast<double>(movieLength), static_cast<double>(tempo), framesDrawn);
    PrintProgramSummary(cache->GetPrograms().GetCounts());
    std::printf("errors: %zu\n", errors.Get());
    std::fflush(stdout);
}

// The movie and the documents first: their meshes and textures go back to the cache, which must
// still be there. Then the shared objects in the reverse order of making, then the sound.
void Player::Shutdown() {
    reload.reset();
    movie.reset();
    demoDocument.reset();
    loadingDocument.reset();
    stage.reset();
    stubs.reset();
    cache.reset();
    gl.reset();
    audio.reset();
    window.reset();
}
