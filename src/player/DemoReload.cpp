#include "player/DemoReload.h"

#include <malloc.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "core/System.h"
#include "document/Document.h"
#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "platform/Audio.h"
#include "platform/StderrLogSink.h"
#include "player/BeatClock.h"
#include "player/Stage.h"
#include "render/PostProcessor.h"
#include "render/SolidMaterial.h"
#include "shaders/Pass.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"
#include "timeline/MovieNode.h"

namespace {

const char* const kDocumentName = "demo.lumo";
const char* const kMusicName = "demo.mp3";
const char* const kTitle = "lumo-player";

constexpr int kWarmUpPasses = 20;     // as at start-up
constexpr size_t kReasonLength = 60;  // of the reason in the title

std::string WithSlash(const std::string& folder) {
    if (folder.empty()) {
        return "./";
    }
    return folder.back() == '/' ? folder : folder + "/";
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The bytes of a file; nothing when it cannot be read (its read error is the report).
std::optional<std::string> ReadBytes(const std::string& path) {
    if (!System::UnreadableReason(path).empty()) {
        return std::nullopt;
    }
    const std::optional<std::vector<char>> buffer = System::ReadFile(path);
    if (!buffer) {
        return std::nullopt;
    }
    return std::string(buffer->data(), buffer->size() - 1);
}

std::map<std::string, std::string> TextsOf(const StubLibrary& library) {
    std::map<std::string, std::string> texts;
    for (const auto& [name, stub] : library.GetStubs()) {
        const std::string* text = stub->GetSourceSlot().Get();
        texts[name] = text != nullptr ? *text : std::string();
    }
    return texts;
}

// The passes of the document without a program, each counted once: a solid material's own pass
// is not listed among the document's nodes.
int CountUnbuilt(const std::shared_ptr<Document>& document) {
    std::vector<NodePtr> nodes;
    CollectNodes(document, nodes, true);
    std::set<Pass*> passes;
    for (const NodePtr& node : nodes) {
        if (auto* pass = dynamic_cast<Pass*>(node.get())) {
            passes.insert(pass);
        } else if (const auto* solid = dynamic_cast<const SolidMaterial*>(node.get())) {
            passes.insert(solid->GetPass().get());
        }
    }
    int unbuilt = 0;
    for (Pass* pass : passes) {
        Evaluate(pass);
        unbuilt += pass != nullptr && !pass->HasProgram() ? 1 : 0;
    }
    return unbuilt;
}

void WarmUp(const std::shared_ptr<Document>& document) {
    for (int pass = 0; pass < kWarmUpPasses; ++pass) {
        std::vector<NodePtr> nodes;
        CollectNodes(document, nodes, true);
        for (const NodePtr& node : nodes) {
            Evaluate(node);
        }
    }
}

// Keeps the first Warning or Error line logged while it exists, without its prefix: what the
// title shows of a failed reload.
class FirstProblem {
public:
    FirstProblem() { logSinks.Add(this, &FirstProblem::Record); }
    ~FirstProblem() { logSinks.Remove(this, &FirstProblem::Record); }
    FirstProblem(const FirstProblem&) = delete;
    FirstProblem& operator=(const FirstProblem&) = delete;

    const std::string& Get() const { return line; }

private:
    static void Record(void* context, LogRecord record) {
        auto* self = static_cast<FirstProblem*>(context);
        if (self->line.empty() && record.level != static_cast<int32_t>(LogLevel::Info)) {
            std::string text = StderrLogSink::Encode(record.text);
            const size_t prefixEnd = text.find("]: ");
            self->line = prefixEnd == std::string::npos ? text : text.substr(prefixEnd + 3);
        }
    }

    std::string line;
};

std::string Shortened(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.size() <= kReasonLength ? text : text.substr(0, kReasonLength - 3) + "...";
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Hands the pages of the demo just released back to the system. A reload frees a whole demo
// (tens of megabytes of documents, the driver's programs and textures) after building the next
// one beside it; the allocator keeps what was freed as spare pages in the middle of its heaps,
// and without this the resident size swings by a demo's size from reload to reload and creeps
// up over a session. The heap in use stays the same either way.
void ReturnFreedPages() {
    malloc_trim(0);
}

}  // namespace

// What a reload builds beside what is playing. Released in the order the player releases its
// own: the document, then the stage, then the library. Only the parts that changed are made.
struct DemoReload::Generation {
    std::unique_ptr<StubLibrary> stubs;
    std::map<std::string, std::string> stubTexts;
    std::unique_ptr<Stage> stage;
    std::shared_ptr<Document> document;
    int documentUnbuilt = 0;
    int stageUnbuilt = 0;

    ~Generation() {
        document.reset();
        stage.reset();
        stubs.reset();
    }
};

DemoReload::DemoReload(const PlayerOptions& options, PlayingDemo playing)
    : options(options), playing(std::move(playing)) {}

DemoReload::~DemoReload() = default;

bool DemoReload::Start() {
    const std::string folder = WithSlash(options.demoFolder);
    if (!watch.Watch(folder, false) || !watch.Watch(folder + kStubRootFolder, true)) {
        Log(LogLevel::Error, LOG_PREFIX, "the demo's files are not watched: nothing reloads");
        return false;
    }
    return ReadLiveState();
}

bool DemoReload::ReadLiveState() {
    const std::string folder = WithSlash(options.demoFolder);
    documentText = ReadBytes(folder + kDocumentName).value_or(std::string());
    const std::optional<std::string> music = ReadBytes(folder + kMusicName);
    musicHash = music ? std::hash<std::string>()(*music) : 0;
    if (playing.stubs != nullptr) {
        stubTexts = TextsOf(*playing.stubs);
    }
    documentUnbuilt = playing.document != nullptr ? CountUnbuilt(playing.document) : 0;
    PostProcessor* postProcessor = PostProcessor::TryGet();
    stageUnbuilt = postProcessor != nullptr ? postProcessor->CountPassesWithoutProgram() : 0;
    return true;
}

bool DemoReload::Poll(uint32_t nowTicks, float beats) {
    const std::vector<std::string> burst = watch.Poll(nowTicks);
    return !burst.empty() && Apply(burst, beats);
}

bool DemoReload::Apply(const std::vector<std::string>& paths, float beats) {
    const std::string folder = WithSlash(options.demoFolder);
    bool documentTouched = false;
    bool stubsTouched = false;
    bool musicTouched = false;
    for (const std::string& path : paths) {
        documentTouched = documentTouched || path == folder + kDocumentName;
        musicTouched = musicTouched || path == folder + kMusicName;
        stubsTouched = stubsTouched || StartsWith(path, folder + "engine");
    }
    if (!documentTouched && !stubsTouched && !musicTouched) {
        return false;  // an editor's temporary file beside the demo, another demo's file
    }
    const bool failedBefore = !failure.empty();
    failure.clear();
    const auto started = std::chrono::steady_clock::now();
    const bool replaced =
        (documentTouched || stubsTouched) && ReloadDemo(documentTouched, stubsTouched);
    const bool musicReplaced = musicTouched && failure.empty() && ReloadMusic(beats);
    if (replaced || !failure.empty()) {
        ReturnFreedPages();  // the old demo, or the new one that did not build
    }
    if (replaced || musicReplaced) {
        ++reloads;
        Log(LogLevel::Info, LOG_PREFIX, "reloaded%s%s%s in %.0f ms",
            documentTouched ? " demo.lumo" : "", stubsTouched ? " stubs" : "",
            musicReplaced ? " demo.mp3" : "", MillisecondsSince(started));
    }
    return replaced || musicReplaced || !failure.empty() || failedBefore;
}

// False when nothing was replaced: the bytes were those last loaded, or the reload failed.
bool DemoReload::ReloadDemo(bool documentChanged, bool stubsChanged) {
    std::string text = documentText;
    if (documentChanged) {
        const std::optional<std::string> read =
            ReadBytes(WithSlash(options.demoFolder) + kDocumentName);
        if (!read) {
            Fail(kDocumentName, "it cannot be read");
            return false;
        }
        text = *read;
    }
    FirstProblem problem;
    Generation next;
    if (stubsChanged) {
        next.stubs = ScanChangedStubs();
        if (next.stubs != nullptr) {
            next.stubTexts = TextsOf(*next.stubs);
            next.stage = std::make_unique<Stage>(playing.width, playing.height);
        }
    }
    if (next.stubs == nullptr && text == documentText) {
        return false;
    }
    const char* missing = Build(next, text);
    if (missing != nullptr) {
        const std::string what =
            missing[0] == '\0' && next.stubs != nullptr ? "stubs" : kDocumentName;
        const std::string why = problem.Get().empty() ? std::string(missing) : problem.Get();
        Fail(what, why.empty() ? "a pass does not build" : why);
        return false;
    }
    documentText = std::move(text);
    Swap(next);
    return true;
}

// A library of the stub files as they are now, beside the live one; null when every stub file
// holds the text the live library was made from.
std::unique_ptr<StubLibrary> DemoReload::ScanChangedStubs() {
    auto library = std::make_unique<StubLibrary>();
    ScanStubFolder(WithSlash(options.demoFolder) + kStubRootFolder, *library);
    if (TextsOf(*library) == stubTexts) {
        return nullptr;
    }
    return library;
}

// Loads and warms up the document with the newest library and post-processor. Null when it
// did; otherwise what is wrong with the document, or "" when it leaves more passes without a
// program than what is playing.
const char* DemoReload::Build(Generation& next, const std::string& text) {
    next.document = LoadDocument(text);
    if (next.document == nullptr) {
        return "it does not load";
    }
    if (next.document->GetMovie() == nullptr) {
        return "it has no movie";
    }
    if (next.document->GetTempo() == nullptr) {
        return "it has no properties";
    }
    WarmUp(next.document);
    next.documentUnbuilt = CountUnbuilt(next.document);
    next.stageUnbuilt =
        next.stage != nullptr ? PostProcessor::Get().CountPassesWithoutProgram() : stageUnbuilt;
    const bool built = next.documentUnbuilt <= documentUnbuilt && next.stageUnbuilt <= stageUnbuilt;
    return built ? nullptr : "";
}

// The movie goes first, then the old document, stage and library, each after the new one is
// in place: nothing of the old demo is drawn again.
void DemoReload::Swap(Generation& next) {
    playing.movie.reset();
    playing.document = std::move(next.document);
    documentUnbuilt = next.documentUnbuilt;
    if (next.stage != nullptr) {
        playing.stage = std::move(next.stage);
        stageUnbuilt = next.stageUnbuilt;
    }
    if (next.stubs != nullptr) {
        playing.stubs = std::move(next.stubs);
        stubTexts = std::move(next.stubTexts);
    }
    playing.movie = playing.document->GetMovie();
}

bool DemoReload::ReloadMusic(float beats) {
    const std::string path = WithSlash(options.demoFolder) + kMusicName;
    const std::optional<std::string> bytes = ReadBytes(path);
    if (!bytes) {
        Fail(kMusicName, "it cannot be read");
        return false;
    }
    const size_t hash = std::hash<std::string>()(*bytes);
    if (hash == musicHash) {
        return false;
    }
    if (playing.audio != nullptr && playing.audio->IsOpen()) {
        const float tempo = UsableTempo(*playing.document->GetTempo(), path);
        if (!playing.audio->Reload(path, static_cast<double>(beats) * 60.0 / tempo)) {
            Fail(kMusicName, "it does not play");
            return false;
        }
    }
    musicHash = hash;
    return true;
}

void DemoReload::Fail(const std::string& what, const std::string& why) {
    Log(LogLevel::Error, LOG_PREFIX,
        "reload of %s failed: %s; still playing what was loaded before", what.c_str(), why.c_str());
    if (failure.empty()) {
        failure = Shortened(what + ": " + why);
    }
}

std::string DemoReload::GetTitle() const {
    return failure.empty() ? std::string(kTitle)
                           : std::string(kTitle) + " - reload failed: " + failure;
}
