// Releasing a loaded document frees every node of it, also where its connections form cycles.
// Run under the sanitizer build, the leak checker sees anything these checks miss.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "LogCapture.h"
#include "NodeFactory.h"
#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "nodes/FloatToFloatNode.h"
#include "nodes/MaddNode.h"
#include "shaders/Pass.h"
#include "shaders/StubLibrary.h"

namespace {

// A document whose one graph lists `members`, after the entries `entries`.
std::string InGraph(const std::string& entries, const std::string& members) {
    return R"({"nodes": [{"node": "Document", "id": 1, "slots": {"graphs": {"connect": [2]}}},
        {"node": "Graph", "id": 2, "slots": {"nodes": {"connect": [)" +
           members + "]}}}, " + entries + "]}";
}

//   op[0] ──> op[1] ──> … ──> op[n-1] ──┐   (op[0] reads op[n-1])
//     ^─────────────────────────────────┘
std::string Ring(int length) {
    std::string entries;
    std::string members;
    for (int i = 0; i < length; ++i) {
        const int id = 10 + i;
        const int input = i == 0 ? 10 + length - 1 : id - 1;
        entries += (i == 0 ? "" : ", ") + std::string(R"({"node": "Float To Float", "id": )") +
                   std::to_string(id) + R"(, "slots": {"X": {"connect": )" + std::to_string(input) +
                   R"(, "default": 0}}})";
        members += (i == 0 ? "" : ", ") + std::to_string(id);
    }
    return InGraph(entries, members);
}

// Every node the loader made, and the copies behind each ghost, once each, as weak references.
std::vector<std::weak_ptr<Node>> Everything(const JSONDeserializer& loader) {
    std::vector<NodePtr> found = loader.GetCreatedNodes();
    for (const NodePtr& node : loader.GetCreatedNodes()) {
        if (node->IsGhost() && node->Resolve()) {
            CollectNodes(node->Resolve(), found, false);
        }
    }
    std::unordered_set<const Node*> seen;
    std::vector<std::weak_ptr<Node>> nodes;
    for (const NodePtr& node : found) {
        if (seen.insert(node.get()).second) {
            nodes.push_back(node);
        }
    }
    return nodes;
}

size_t CountAlive(const std::vector<std::weak_ptr<Node>>& nodes) {
    size_t alive = 0;
    for (const std::weak_ptr<Node>& node : nodes) {
        alive += node.expired() ? 0 : 1;
    }
    return alive;
}

struct CyclicDocument {
    const char* what;
    std::string text;
};

void PrintTo(const CyclicDocument& document, std::ostream* out) {
    *out << document.what;
}

const CyclicDocument kCyclicDocuments[] = {
    //   [MAdd 10] <──B── [F→F 11] <──X── [MAdd 10]; [Global Time 12] ──C──> [MAdd 10]
    {"operators_feeding_each_other",
     InGraph(R"({"node": "MAdd", "id": 10, "slots": {"B": {"connect": 11, "default": 1},
                                                     "C": {"connect": 12, "default": 0}}},
                {"node": "Float To Float", "id": 11, "slots": {"X": {"connect": 10, "default": 0}}},
                {"node": "Global Time", "id": 12})",
             "10, 11, 12")},
    {"an_operator_feeding_itself",
     InGraph(R"({"node": "MAdd", "id": 10, "slots": {"B": {"connect": 10, "default": 1}}})", "10")},
    //   graph 2 lists graph 3, which lists graph 2 and a Global Time node
    {"graphs_listing_each_other",
     InGraph(R"({"node": "Graph", "id": 3, "slots": {"nodes": {"connect": [2, 4]}}},
                {"node": "Global Time", "id": 4})",
             "3")},
    //   [Float 4] ──A──> copy of [MAdd 10, "A" exposed] <── ghost 11 ──X──> [F→F 12] ──B──> [MAdd
    //   10]
    {"a_ghost_read_by_what_it_stands_for", InGraph(R"({"node": "Float", "id": 4, "value": 2},
                {"node": "MAdd", "id": 10, "slots": {"A": {"ghost": true, "default": 1},
                                                     "B": {"connect": 12, "default": 1}}},
                {"node": "ghost", "id": 11, "slots": {"Original": {"connect": 10},
                                                      "A": {"connect": 4, "default": 0}}},
                {"node": "Float To Float", "id": 12, "slots": {"X": {"connect": 11, "default": 0}}},
                {"node": "Global Time", "id": 13})",
                                                   "10, 11, 12, 13")},
    //   the document lists a ghost of itself
    {"a_ghost_of_the_document",
     InGraph(R"({"node": "ghost", "id": 5, "slots": {"Original": {"connect": 1}}},
                {"node": "Global Time", "id": 6})",
             "5, 6")},
    {"a_ring_of_10000_operators", Ring(10000)},
};

class CyclicDocuments : public testing::TestWithParam<CyclicDocument> {};

TEST_P(CyclicDocuments, AreFreedWholeWhenReleased) {
    const size_t callbacksBefore = frameCallbacks.Size();
    std::shared_ptr<Document> document;
    std::vector<std::weak_ptr<Node>> nodes;
    {
        LogCapture log;
        JSONDeserializer loader(GetParam().text);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
        document = loader.GetDocument();
        ASSERT_NE(document, nullptr);
        nodes = Everything(loader);
    }
    // Everything is the document's: the loader's going frees nothing.
    EXPECT_EQ(CountAlive(nodes), nodes.size());
    {
        LogCapture log;  // evaluating a cycle reports it
        std::vector<NodePtr> listed;
        CollectNodes(document, listed, true);
        frameCallbacks(2.0f);
        for (const NodePtr& node : listed) {
            Evaluate(node);
        }
    }
    document.reset();
    EXPECT_EQ(CountAlive(nodes), 0u);
    EXPECT_EQ(frameCallbacks.Size(), callbacksBefore);  // the Global Time nodes went too
}

INSTANTIATE_TEST_SUITE_P(DocumentRelease, CyclicDocuments, testing::ValuesIn(kCyclicDocuments),
                         [](const testing::TestParamInfo<CyclicDocument>& info) {
                             return std::string(info.param.what);
                         });

// Cycles the document does not reach go with the loader; its own stay until it is released.
TEST(DocumentRelease, CyclesOutsideTheDocumentGoWithTheLoader) {
    //   graph lists MAdd 10 <──> F→F 11;   MAdd 20 <──> F→F 21 listed nowhere
    const std::string text = InGraph(
        R"({"node": "MAdd", "id": 10, "slots": {"B": {"connect": 11, "default": 1}}},
           {"node": "Float To Float", "id": 11, "slots": {"X": {"connect": 10, "default": 0}}},
           {"node": "MAdd", "id": 20, "slots": {"B": {"connect": 21, "default": 1}}},
           {"node": "Float To Float", "id": 21, "slots": {"X": {"connect": 20, "default": 0}}})",
        "10");
    std::shared_ptr<Document> document;
    std::weak_ptr<Node> inside;
    std::weak_ptr<Node> insideInput;
    std::weak_ptr<Node> outside;
    {
        JSONDeserializer loader(text);
        document = loader.GetDocument();
        inside = loader.FindNode(10);
        insideInput = loader.FindNode(11);
        outside = loader.FindNode(20);
    }
    EXPECT_TRUE(outside.expired());
    ASSERT_FALSE(inside.expired());
    auto madd = std::dynamic_pointer_cast<MaddNode>(inside.lock());
    EXPECT_EQ(madd->B().GetDirectNode(), insideInput.lock());  // the cycle is still whole
    madd.reset();
    document.reset();
    EXPECT_TRUE(inside.expired());
    EXPECT_TRUE(insideInput.expired());
}

// A cycle the document does not reach may still read what the document holds: the cycle goes
// with the loader, and what it read stays whole with the document.
//
//   graph lists MAdd 10 <──> F→F 11          MAdd 20 <──> F→F 21 (listed nowhere)
//                  ^──────────────── C ────────┘
TEST(DocumentRelease, ACycleOutsideThatReadsTheDocumentGoesAlone) {
    const std::string text = InGraph(
        R"({"node": "MAdd", "id": 10, "slots": {"B": {"connect": 11, "default": 1}}},
           {"node": "Float To Float", "id": 11, "slots": {"X": {"connect": 10, "default": 0}}},
           {"node": "MAdd", "id": 20, "slots": {"B": {"connect": 21, "default": 1},
                                                "C": {"connect": 10, "default": 0}}},
           {"node": "Float To Float", "id": 21, "slots": {"X": {"connect": 20, "default": 0}}})",
        "10");
    std::shared_ptr<Document> document;
    std::weak_ptr<Node> inside;
    std::weak_ptr<Node> insideInput;
    std::vector<std::weak_ptr<Node>> outside;
    {
        JSONDeserializer loader(text);
        document = loader.GetDocument();
        inside = loader.FindNode(10);
        insideInput = loader.FindNode(11);
        outside = {loader.FindNode(20), loader.FindNode(21)};
    }
    EXPECT_EQ(CountAlive(outside), 0u);
    ASSERT_FALSE(inside.expired());
    EXPECT_EQ(inside.lock()->GetDependants().size(), 2u);  // the graph and F→F 11 hold it now
    EXPECT_EQ(std::dynamic_pointer_cast<MaddNode>(inside.lock())->B().GetDirectNode(),
              insideInput.lock());
    document.reset();
    EXPECT_TRUE(inside.expired());
    EXPECT_TRUE(insideInput.expired());
}

TEST(DocumentRelease, WithoutADocumentEveryCycleGoesWithTheLoader) {
    const std::string text = R"({"nodes": [
        {"node": "MAdd", "id": 10, "slots": {"B": {"connect": 11, "default": 1}}},
        {"node": "Float To Float", "id": 11, "slots": {"X": {"connect": 10, "default": 0}}}]})";
    std::vector<std::weak_ptr<Node>> nodes;
    {
        JSONDeserializer loader(text);
        EXPECT_EQ(loader.GetDocument(), nullptr);
        nodes = Everything(loader);
    }
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(CountAlive(nodes), 0u);
}

// A node held from outside when the document goes survives whole, except for a connection that
// closed a cycle through it; it goes when its holder lets go.
//
//   [Float 3: 4] ──X──> [F→F 20]      [MAdd 10] <──B── [F→F 11] <──X── [MAdd 10]
TEST(DocumentRelease, NodesHeldFromOutsideSurvive) {
    const std::string text = InGraph(
        R"({"node": "Float", "id": 3, "value": 4},
           {"node": "Float To Float", "id": 20, "slots": {"X": {"connect": 3, "default": 0}}},
           {"node": "MAdd", "id": 10, "slots": {"B": {"connect": 11, "default": 5},
                                                "C": {"connect": 3, "default": 0}}},
           {"node": "Float To Float", "id": 11, "slots": {"X": {"connect": 10, "default": 0}}})",
        "20, 10");
    std::shared_ptr<Document> document;
    std::shared_ptr<FloatToFloatNode> reader;
    std::shared_ptr<MaddNode> inCycle;
    std::weak_ptr<Node> other;
    std::weak_ptr<Node> source;
    {
        JSONDeserializer loader(text);
        document = loader.GetDocument();
        reader = std::dynamic_pointer_cast<FloatToFloatNode>(loader.FindNode(20));
        inCycle = std::dynamic_pointer_cast<MaddNode>(loader.FindNode(10));
        other = loader.FindNode(11);
        source = loader.FindNode(3);
    }
    ASSERT_TRUE(reader && inCycle);
    document.reset();

    // Off the cycle: whole, and still live.
    EXPECT_EQ(*reader->GetValue(), 4.0f);
    ASSERT_FALSE(source.expired());
    std::dynamic_pointer_cast<FloatNode>(source.lock())->SetValue(6.0f);
    EXPECT_EQ(*reader->GetValue(), 6.0f);
    // On the cycle: the slot that closed it is back on its default, the rest is kept.
    EXPECT_TRUE(other.expired());
    EXPECT_TRUE(inCycle->B().IsDefault());
    EXPECT_EQ(*inCycle->GetValue(), 11.0f);  // 1 × 5 + 6

    reader.reset();
    inCycle.reset();
    EXPECT_TRUE(source.expired());
}

// A pass holds the library's "uber" stub, which belongs to no document: releasing a document
// whose pass sits on a cycle leaves the library's stub whole.
TEST(DocumentRelease, TheStubLibraryStaysWhole) {
    StubLibrary library;
    library.AddStub("uber", ":name \"uber\"\n:param float gain 1\nSHADER {\n}\n");
    const std::shared_ptr<StubNode> uber = library.FindStub("uber");
    ASSERT_NE(uber, nullptr);
    const std::vector<Slot*> uberSlots = uber->GetDependencySlots().ToVector();
    const std::string uberSource = *uber->GetSourceSlot().Get();

    //   graph 2 lists graph 3, which lists graph 2 and the pass
    const std::string text = InGraph(
        R"({"node": "Graph", "id": 3, "slots": {"nodes": {"connect": [2, 4]}}},
           {"node": "Pass", "id": 4})",
        "3");
    std::weak_ptr<Node> pass;
    {
        std::shared_ptr<Document> document = LoadDocument(text);
        ASSERT_NE(document, nullptr);
        std::vector<NodePtr> listed;
        CollectNodes(document, listed, true);
        for (const NodePtr& node : listed) {
            if (std::dynamic_pointer_cast<Pass>(node)) {
                pass = node;
            }
        }
        ASSERT_FALSE(pass.expired());
        EXPECT_EQ(uber->GetDependants().size(), 1u);
    }
    EXPECT_TRUE(pass.expired());
    EXPECT_TRUE(uber->GetDependants().empty());
    EXPECT_EQ(uber->GetDependencySlots().ToVector(), uberSlots);
    EXPECT_EQ(*uber->GetSourceSlot().Get(), uberSource);
}

}  // namespace
