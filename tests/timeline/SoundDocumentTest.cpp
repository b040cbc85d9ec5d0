// A sound document that uses every registered node class, played the way the player plays one:
// the library scanned, the post-processor built, the document loaded and warmed up, a frame
// rendered. None of it may log a Warning or an Error line: `--check` and the sample demo count
// them, so one that a sound document always produces would make both useless.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MovieFixture.h"
#include "PngFile.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "graph/NodeRegistry.h"
#include "shaders/StubScan.h"
#include "timeline/MovieNode.h"

namespace {

// The registered classes of the nodes the document lists (ghosts have no class).
std::vector<std::string> ClassesOf(const std::shared_ptr<Document>& document) {
    std::vector<NodePtr> nodes;
    CollectNodes(document, nodes, true);
    std::set<std::string> names;
    for (const NodePtr& node : nodes) {
        if (const NodeClass* nodeClass = GetRegistry().FindByType(*node)) {
            names.insert(nodeClass->name);
        }
    }
    return {names.begin(), names.end()};
}

size_t CountWarningsAndErrors(const LogCapture& log) {
    return log.Count(LogLevel::Warning) + log.Count(LogLevel::Error);
}

using SoundDocument = GLTest;

TEST_F(SoundDocument, EveryClassLoadsWarmsUpAndRendersWithoutAWarning) {
    ASSERT_EQ(context->GetWindow().GetWidth(), kScreenWidth);
    LogCapture log;
    {
        StubLibrary library;
        ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", library);
        PostProcessor post;
        RenderTargets targets(
            Vec2{static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)});
        EXPECT_EQ(CountWarningsAndErrors(log), 0u) << "start-up:\n" << log.Dump();
        log.Clear();

        std::shared_ptr<Document> document = LoadFixture("every-class.lumo");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(CountWarningsAndErrors(log), 0u) << "loading:\n" << log.Dump();
        const std::vector<std::string> registered = GetRegistry().GetNames();
        ASSERT_EQ(registered.size(), 30u);
        EXPECT_EQ(ClassesOf(document), registered);
        log.Clear();

        WarmUp(document, 20);
        EXPECT_EQ(CountWarningsAndErrors(log), 0u) << "warm-up:\n" << log.Dump();
        log.Clear();

        std::shared_ptr<MovieNode> movie = document->GetMovie();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->GetLength(), 8.0f);
        // Both clips draw: the yard through post-processing, the sign after it.
        const float time = 3.0f;
        ASSERT_EQ(movie->PickClips(time).size(), 2u);
        frameCallbacks(time);
        movie->Render(targets, time);
        EXPECT_EQ(CountWarningsAndErrors(log), 0u) << "first frame:\n" << log.Dump();

        gl().BindFrameBuffer(0);
        const std::vector<uint8_t> screen = ReadPixels(0, 0, kScreenWidth, kScreenHeight);
        EXPECT_TRUE(SaveFrame("every-class", kScreenWidth, kScreenHeight, screen));
        size_t lit = 0;
        for (size_t i = 0; i < screen.size(); i += 4) {
            lit += std::max({screen[i], screen[i + 1], screen[i + 2]}) > 40 ? 1 : 0;
        }
        EXPECT_GT(lit, screen.size() / 4 / 5) << "the frame is nearly black";
    }
    EXPECT_EQ(CountWarningsAndErrors(log), 0u) << "shutdown:\n" << log.Dump();
}

}  // namespace
