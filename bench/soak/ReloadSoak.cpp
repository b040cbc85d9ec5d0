// Reloads a demo in place, many times over, as author mode does after each save: a stub edit
// and a document edit in turn, each followed by a frame. Prints the reload times and the
// resident memory after the 100th reload and after the last; every 100 reloads, the resident
// memory beside the heap in use, which tells a leak of ours (both grow) from the allocator's
// spare pages or the driver's own maps (only the resident memory grows).
//
//     lumo_reload_soak DEMO_COPY [RELOADS]
//
// DEMO_COPY is a copy of a demo folder that may be written to (tools/reload-soak.sh makes one).

#include <malloc.h>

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

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator replaces malloc's heaps, and its header is not installed with every
// compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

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

// A "Vm..." or "Rss..." figure of /proc/self/status, in kB; -1 when missing.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string start = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(start, 0) == 0) {
            return std::strtol(line.c_str() + start.size(), nullptr, 10);
        }
    }
    return -1;
}

long ResidentKilobytes() {
    return StatusKilobytes("VmRSS");
}

#if !defined(__SANITIZE_ADDRESS__)
// A size="..." figure of the line of malloc_info's report that starts with `tag`.
long InfoFigure(const std::string& report, const std::string& tag) {
    const size_t line = report.rfind(tag);
    const size_t size = line == std::string::npos ? line : report.find("size=\"", line);
    return size == std::string::npos ? 0 : std::strtol(report.c_str() + size + 6, nullptr, 10);
}
#endif

// Bytes handed out by malloc, in every arena (the driver's threads have their own), and not
// freed: what the heap holds, apart from what the allocator keeps in reserve and from what the
// driver maps itself. The totals are the last lines of malloc_info's report; under the sanitizer,
// its own allocator's count.
long HeapInUseKilobytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    char* text = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&text, &length);
    if (stream == nullptr) {
        return -1;
    }
    malloc_info(0, stream);
    std::fclose(stream);
    const std::string report(text, length);
    std::free(text);
    const long system = InfoFigure(report, "<system type=\"current\"");
    const long spare =
        InfoFigure(report, "<total type=\"fast\"") + InfoFigure(report, "<total type=\"rest\"");
    const long mapped = InfoFigure(report, "<total type=\"mmap\"");
    return (system - spare + mapped) / 1024;
#endif
}

double PercentMore(long now, long before) {
    return before > 0 ? 100.0 * static_cast<double>(now - before) / static_cast<double>(before)
                      : 0.0;
}

bool WithinFivePercent(long now, long before) {
    return before > 0 && now <= before + before / 20;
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
    long heapAt100 = 0;
    const float beat = 8.0f;
    for (int round = 1; round <= reloads; ++round) {
        const bool stubRound = round % 2 == 1;
        // Other bytes each time, as an author's edits are: a new stub text is a new program.
        if (stubRound) {
            WriteAll(stubPath, stubText + "// edit " + std::to_string(round) + "\n");
        } else {
            WriteAll(documentPath, documentText + std::string(static_cast<size_t>(round % 7), ' '));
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
            heapAt100 = HeapInUseKilobytes();
        }
        if (round % 100 == 0) {
            const ProgramCounts programs = cache->GetPrograms().GetCounts();
            std::printf(
                "reload %d: resident %ld kB (anonymous %ld kB), heap in use %ld kB, "
                "meshes %zu, textures %zu, programs %zu\n",
                round, ResidentKilobytes(), StatusKilobytes("RssAnon"), HeapInUseKilobytes(),
                cache->GetMeshCount(), cache->GetTextureCount(), programs.live);
            std::fflush(stdout);
        }
    }
    const long residentAtEnd = ResidentKilobytes();
    const long heapAtEnd = HeapInUseKilobytes();
    std::printf("reloads: %d\n", reloads);
    std::printf("stub edit: %.1f ms per reload (mean of %d)\n", stubTimes.Mean(), stubTimes.count);
    std::printf("document edit: %.1f ms per reload (mean of %d)\n", documentTimes.Mean(),
                documentTimes.count);
    std::printf("resident after reload 100: %ld kB\n", residentAt100);
    std::printf("resident after reload %d: %ld kB (%+.2f %%)\n", reloads, residentAtEnd,
                PercentMore(residentAtEnd, residentAt100));
    std::printf("heap in use after reload 100: %ld kB, after reload %d: %ld kB (%+.2f %%)\n",
                heapAt100, reloads, heapAtEnd, PercentMore(heapAtEnd, heapAt100));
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
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed blocks in quarantine and holds on to its own pages, so its
    // resident size grows with the reloads whatever they leave behind: its heap is the figure.
    const bool within = WithinFivePercent(heapAtEnd, heapAt100);
#else
    const bool within = WithinFivePercent(residentAtEnd, residentAt100);
#endif
    return within || reloads < 100 ? 0 : 1;
}
