// Loads any text as a document and plays it as the player does, drawing included: the document is
// warmed up (every node evaluated, which builds meshes, shader sources and programs), then its
// movie draws a few frames on llvmpipe through the post-processing into a small window that is
// never shown. Drawables, scenes, clips, passes and the post-processor thus meet hostile graphs:
// cycles through "Children", huge "Instances", NaN transforms and times, missing cameras, stubs
// that do not compile, textures of odd sizes.
//
// One window, one OpenGL context, one stub library and one stage serve the whole run, as the
// player keeps them for its whole run; each input's document is released before the next.
// The driver's own leftovers are left to the sanitizer suppressions (tests/sanitizer/lsan.supp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/JSONDeserializer.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "platform/Window.h"
#include "player/Stage.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"
#include "timeline/MovieNode.h"

namespace {

constexpr int kSize = 64;         // small: llvmpipe draws every pixel on the CPU
constexpr int kWarmUpPasses = 2;  // the player makes 20; the second finds everything built
const float kFrames[] = {0.0f, 1.5f, 7.25f, -3.0f};

// What the player makes at start-up, in its order; never destroyed, as the player keeps them
// until the process ends.
struct Rendering {
    std::unique_ptr<Window> window;
    std::unique_ptr<OpenGLAPI> gl;
    std::unique_ptr<ResourceCache> cache;
    std::unique_ptr<StubLibrary> stubs;
    std::unique_ptr<Stage> stage;
};

Rendering* Start() {
    auto* made = new Rendering();
    made->window = Window::Open(kSize, kSize, false);
    if (made->window == nullptr) {
        return nullptr;
    }
    made->gl = std::make_unique<OpenGLAPI>();
    made->cache = std::make_unique<ResourceCache>();
    made->stubs = std::make_unique<StubLibrary>();
    ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", *made->stubs);
    made->gl->ResetState();
    made->stage = std::make_unique<Stage>(made->window->GetWidth(), made->window->GetHeight());
    return made;
}

Rendering& Get() {
    static Rendering* rendering = Start();
    if (rendering == nullptr) {
        std::abort();  // no OpenGL context: nothing here could be tested
    }
    return *rendering;
}

void Play(Rendering& rendering, const std::shared_ptr<Document>& document) {
    std::vector<NodePtr> nodes;
    CollectNodes(document, nodes, true);
    for (int pass = 0; pass < kWarmUpPasses; ++pass) {
        for (const NodePtr& node : nodes) {
            Evaluate(node);
        }
    }
    std::shared_ptr<MovieNode> movie = document->GetMovie();
    if (movie == nullptr) {
        return;
    }
    movie->GetLength();
    for (float time : kFrames) {
        frameCallbacks(time);
        rendering.stage->Render(*movie, time);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rendering& rendering = Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (std::shared_ptr<Document> document = LoadDocument(text)) {
        Play(rendering, document);
    }
    rendering.gl->ResetState();
    return 0;
}
