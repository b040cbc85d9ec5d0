// Loads any text as a document, then lists and evaluates what it built and runs a few frames,
// the way the player warms a document up and plays it, and releases it: whatever the leak
// checker finds afterwards, cycles included, was not freed by the release. A stub library
// with an "uber" lets passes build their shader sources. There is no OpenGL here and so no
// resource cache: nothing compiles, texture and mesh payloads are checked in full and then
// reported as not made, and generated meshes are reported as missing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "shaders/StubLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    StubLibrary library;
    library.AddStub("uber", ":name \"uber\"\nSHADER {\n}\n");
    JSONDeserializer loader(text);
    if (std::shared_ptr<Document> document = loader.GetDocument()) {
        std::vector<NodePtr> nodes;
        CollectNodes(document, nodes, true);
        for (float time : {0.0f, 1.5f, 7.25f}) {
            frameCallbacks(time);
            for (const NodePtr& node : nodes) {
                Evaluate(node);
            }
        }
    }
    return 0;
}
