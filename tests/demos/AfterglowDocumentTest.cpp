// The sample demo as the player meets it: the stub library scanned from the demo's own folder
// (a link to the repository's library), both documents loaded, warmed up and drawn at a beat of
// every part, without a Warning or an Error line; and a document that holds every node class
// the registry knows, so that playing it exercises all of them.
#include <rapidjson/document.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "LogCapture.h"
#include "core/System.h"
#include "document/Document.h"
#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "graph/NodeRegistry.h"
#include "render/PostProcessor.h"
#include "render/RenderTargets.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"
#include "timeline/MovieNode.h"

namespace {

const std::string kDemoFolder = std::string(LUMO_SOURCE_DIR) + "/demos/afterglow/";

std::string ReadText(const std::string& path) {
    const std::optional<std::vector<char>> bytes = System::ReadFile(path);
    if (!bytes || bytes->empty()) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::string(bytes->data(), bytes->size() - 1);  // the reader adds a terminating 0
}

// The class names the document's entries give, "ghost" among them.
std::set<std::string> EntryClasses(const std::string& text) {
    rapidjson::Document tree;
    tree.Parse(text.c_str(), text.size());
    std::set<std::string> classes;
    if (tree.HasParseError() || !tree.IsObject() || !tree.HasMember("nodes")) {
        ADD_FAILURE() << "the document does not parse";
        return classes;
    }
    for (const rapidjson::Value& entry : tree["nodes"].GetArray()) {
        classes.insert(entry["node"].GetString());
    }
    return classes;
}

// The names the stub scan must give: every ".shader" file below the repository's library, by
// its path below "engine/main/" without the extension.
std::set<std::string> LibraryFileNames() {
    const std::filesystem::path root = std::filesystem::path(LUMO_SOURCE_DIR) / "engine/main";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".shader") {
            names.insert(entry.path().lexically_relative(root).replace_extension().string());
        }
    }
    return names;
}

size_t WarningsAndErrors(const LogCapture& log) {
    return log.Count(LogLevel::Warning) + log.Count(LogLevel::Error);
}

std::shared_ptr<Document> Load(const std::string& name) {
    JSONDeserializer loader(ReadText(kDemoFolder + name));
    return loader.GetDocument();
}

void WarmUp(const std::shared_ptr<Document>& document) {
    for (int pass = 0; pass < 20; ++pass) {
        std::vector<NodePtr> nodes;
        CollectNodes(document, nodes, true);
        for (const NodePtr& node : nodes) {
            Evaluate(node);
        }
    }
}

TEST(AfterglowDemo, HoldsEveryRegisteredClassAndGhosts) {
    const std::set<std::string> classes = EntryClasses(ReadText(kDemoFolder + "demo.lumo"));
    const std::vector<std::string> registered = GetRegistry().GetNames();
    ASSERT_FALSE(registered.empty());
    for (const std::string& name : registered) {
        EXPECT_EQ(classes.count(name), 1u) << "no node of the class \"" << name << "\"";
    }
    EXPECT_EQ(classes.count("ghost"), 1u);
    EXPECT_EQ(classes.size(), registered.size() + 1) << "an entry names no registered class";
}

using AfterglowPlayback = GLTest;

TEST_F(AfterglowPlayback, LoadsWarmsUpAndDrawsEveryPartWithoutAWarning) {
    LogCapture log;
    {
        StubLibrary library;
        ScanStubFolder(kDemoFolder + "engine/main/", library);
        std::set<std::string> scanned;
        for (const auto& [name, stub] : library.GetStubs()) {
            scanned.insert(name);
        }
        EXPECT_EQ(scanned, LibraryFileNames()) << "the scan through the demo's link";
        PostProcessor post;
        RenderTargets targets(Vec2{static_cast<float>(GLTestContext::kWidth),
                                   static_cast<float>(GLTestContext::kHeight)});
        EXPECT_EQ(WarningsAndErrors(log), 0u) << "start-up:\n" << log.Dump();
        log.Clear();

        const std::shared_ptr<Document> loading = Load("loading.lumo");
        ASSERT_NE(loading, nullptr);
        const std::shared_ptr<Document> demo = Load("demo.lumo");
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(WarningsAndErrors(log), 0u) << "loading:\n" << log.Dump();
        log.Clear();

        ASSERT_NE(loading->GetMovie(), nullptr);
        loading->GetMovie()->Render(targets, 0.0f);
        WarmUp(demo);
        EXPECT_EQ(WarningsAndErrors(log), 0u) << "warm-up:\n" << log.Dump();
        log.Clear();

        ASSERT_NE(demo->GetTempo(), nullptr);
        EXPECT_EQ(*demo->GetTempo(), 128.0f);
        const std::shared_ptr<MovieNode> movie = demo->GetMovie();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->GetLength(), 128.0f);
        // A beat inside every clip: each scene, the square target, the layer and the overlay.
        for (const float beat : {2.5f, 40.5f, 56.5f, 70.5f, 88.5f, 104.5f, 120.5f, 127.5f}) {
            frameCallbacks(beat);
            movie->Render(targets, beat);
            EXPECT_EQ(WarningsAndErrors(log), 0u) << "beat " << beat << ":\n" << log.Dump();
            log.Clear();
        }
    }
    EXPECT_EQ(WarningsAndErrors(log), 0u) << "shutdown:\n" << log.Dump();
}

}  // namespace
