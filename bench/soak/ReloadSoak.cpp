// Reloads a demo in place, many times over, as author mode does after each save: a stub edit
// and a document edit in turn, each followed by a frame. Prints the reload times and the
// resident memory after the 100th reload and after the last.
//
//     lumo_reload_soak DEMO_COPY [RELOADS]
//
// DEMO_COPY is a copy of a demo folder that may be written to (tools/reload-soak.sh makes one).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/JSONDeserializer.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "graph/Evaluate.h"
#include "platform/StderrLogSink.h"
#include "platform/Window.h"
#include "player/DemoReload.h"
#include "player/Stage.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"
#include "timeline/MovieNode.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

struct Timing {
    double total = 0.0;
    int count = 0;
    void Add(double ms) {
        total += ms;
        ++count;
    }
    double Mean() const { return count > 0 ? total / count : 0.0; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumo_reload_soak DEMO_COPY [RELOADS]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int reloads = argc > 2 ? std::atoi(argv[2]) : 1000;
    StderrLogSink::SetMinimumLevel(LogLevel::Warning);
    StderrLogSink::Register();

    std::unique_ptr<Window> window = Window::Open(320, 180, false);
    if (window == nullptr) {
        return 1;
    }
    auto gl = std::make_unique<OpenGLAPI>();
    auto cache = std::make_unique<ResourceCache>();
    auto stubs = std::make_unique<StubLibrary>();
    gl->ResetState();
    ScanStubFolder(folder + "engine/main/", *stubs);
    auto stage = std::make_unique<Stage>(window->GetWidth(), window->GetHeight());
    std::shared_ptr<Document> document = LoadDocument(ReadAll(folder + "demo.lumo"));
    std::shared_ptr<MovieNode> movie = document ? document->GetMovie() : nullptr;
    if (movie == nullptr) {
        std::fprintf(stderr, "%sdemo.lumo does not load\n", folder.c_str());
        return 1;
    }
    PlayerOptions options;
    options.demoFolder = folder;
    auto reload =
        std::make_unique<DemoReload>(options, PlayingDemo{stubs, stage, document, movie, nullptr,
                                                          window->GetWidth(), window->GetHeight()});
    reload->Start();

    const std::string stubPath = folder + "engine/main/material/solid/solidPass-fragment.shader";
    const std::string stubText = ReadAll(stubPath);
    const std::string documentPath = folder + "demo.lumo";
    const std::string documentText = ReadAll(documentPath);
    Timing stubTimes;
    Timing documentTimes;
    long residentAt100 = 0;
    const float beat = 8.0f;
    for (int round = 1; round <= reloads; ++round) {
        const bool stubRound = round % 2 == 1;
        const std::string mark(static_cast<size_t>(1 + round % 4), '\n');  // other bytes each time
        if (stubRound) {
            WriteAll(stubPath, stubText + mark);
        } else {
            WriteAll(documentPath, documentText + mark);
        }
        const auto start = std::chrono::steady_clock::now();
        reload->Apply({stubRound ? stubPath : documentPath}, beat);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        (stubRound ? stubTimes : documentTimes).Add(ms);
        if (!reload->GetFailure().empty() ||
            reload->GetReloadCount() != static_cast<size_t>(round)) {
            std::fprintf(stderr, "reload %d did not replace the demo: %s\n", round,
                         reload->GetFailure().c_str());
            return 1;
        }
        stage->Render(*movie, beat);
        window->SwapBuffers();
        if (round == 100) {
            residentAt100 = ResidentKilobytes();
        }
    }
    const long residentAtEnd = ResidentKilobytes();
    std::printf("reloads: %d\n", reloads);
    std::printf("stub edit: %.1f ms per reload (mean of %d)\n", stubTimes.Mean(), stubTimes.count);
    std::printf("document edit: %.1f ms per reload (mean of %d)\n", documentTimes.Mean(),
                documentTimes.count);
    std::printf("resident after reload 100: %ld kB\n", residentAt100);
    std::printf("resident after reload %d: %ld kB (%+.2f %%)\n", reloads, residentAtEnd,
                residentAt100 > 0 ? 100.0 * (residentAtEnd - residentAt100) / residentAt100 : 0.0);
    std::printf("meshes %zu, textures %zu in the cache\n", cache->GetMeshCount(),
                cache->GetTextureCount());
    WriteAll(stubPath, stubText);
    WriteAll(documentPath, documentText);

    reload.reset();
    movie.reset();
    document.reset();
    stage.reset();
    stubs.reset();
    cache.reset();
    gl.reset();
    window.reset();
    const bool withinFivePercent =
        residentAt100 > 0 && residentAtEnd <= residentAt100 + residentAt100 / 20;
    return withinFivePercent || reloads < 100 ? 0 : 1;
}
