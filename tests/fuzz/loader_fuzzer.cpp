// Loads any text as a document, then lists and evaluates what it built and runs a few frames,
// the way the player warms a document up and plays it (up to the drawing: the movie picks its
// clips, and their scenes take the clip time), and releases it: whatever the leak
// checker finds afterwards, cycles included, was not freed by the release. A stub library
// holding the texts of the repository's engine/main/ lets passes build their shader sources and
// solid materials grow their slots. There is no OpenGL here and so no resource cache and no
// post-processor: nothing compiles, texture and mesh payloads are checked in full and then
// reported as not made, generated meshes are reported as missing, and solid materials have no
// shadow pass.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "render/SceneNode.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"
#include "timeline/MovieNode.h"

namespace {

// Made once, as the player makes its library once: the documents of all inputs share it, and
// each releases what it connected to its stubs when it goes.
StubLibrary& Library() {
    static StubLibrary* library = [] {
        auto* made = new StubLibrary();
        ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", *made);
        return made;
    }();
    return *library;
}

// What MovieNode::Render does before it draws.
void PlayFrame(MovieNode& movie, float time) {
    movie.GetLength();
    for (const std::shared_ptr<ClipNode>& clip : movie.PickClips(time)) {
        if (std::shared_ptr<SceneNode> scene = clip->Scene().GetTyped()) {
            scene->SetTime(time - clip->GetStartTime());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Library();
    JSONDeserializer loader(text);
    if (std::shared_ptr<Document> document = loader.GetDocument()) {
        std::vector<NodePtr> nodes;
        CollectNodes(document, nodes, true);
        for (float time : {0.0f, 1.5f, 7.25f}) {
            frameCallbacks(time);
            for (const NodePtr& node : nodes) {
                Evaluate(node);
            }
            if (std::shared_ptr<MovieNode> movie = document->GetMovie()) {
                PlayFrame(*movie, time);
            }
        }
    }
    return 0;
}
