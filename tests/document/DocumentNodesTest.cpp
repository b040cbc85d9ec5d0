/*
 * Checks the node classes a document is built from: their registered names, their defaults, which
 * nodes their slots accept, how a graph evaluates and lists its members, and which messages reach
 * a dependant. ProbeNode and RecordingDocument act as observers; their records are cleared after
 * the connections are made, so that only later messages count. The time tests drive Global Time
 * nodes by calling frameCallbacks, a set shared by the whole process, as a frame would.
 */
#include <gtest/gtest.h>

#include "NodeFactory.h"

#include "ProbeNode.h"
#include "document/Document.h"
#include "document/PropertiesNode.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "graph/Graph.h"
#include "graph/NodeRegistry.h"
#include "graph/SceneTimeNode.h"
#include "timeline/MovieNode.h"

namespace {

// A document that records the messages it is handed.
class RecordingDocument : public Document {
public:
    // Records only and does not pass the message on to Document. The sender is kept as a raw
    // pointer, good for comparing but not for keeping the node alive.
    void OnMessage(const NodeMessage& message) override {
        received.push_back(ProbeNode::Received{message.type, message.slot, message.sender.get()});
    }
    std::vector<ProbeNode::Received> received;
};

TEST(DocumentNodes, ClassesAreRegisteredUnderTheirNames) {
    EXPECT_NE(Create<Graph>("Graph"), nullptr);
    EXPECT_NE(Create<Document>("Document"), nullptr);
    EXPECT_NE(Create<PropertiesNode>("Properties"), nullptr);
    EXPECT_NE(Create<SceneTimeNode>("Scene Time"), nullptr);
    auto globalTime = Create<GlobalTimeNode>("Global Time");
    ASSERT_NE(globalTime, nullptr);
    EXPECT_EQ(GetRegistry().FindByType(*globalTime)->name, "Global Time");  // not "Float"
    // The node has a class and name of its own but still counts as a Float value, which is what
    // lets it feed Float slots further down.
    EXPECT_EQ(globalTime->GetValueType(), ValueType::Float);
}

TEST(DocumentNodes, TempoIs135UntilSomethingElseIsConnected) {
    auto properties = Create<PropertiesNode>("Properties");
    ValueSlot<ValueType::Float>& bpm = properties->Bpm();
    EXPECT_EQ(*bpm.Get(), 135.0f);
    EXPECT_EQ(properties->FindSlot("BPM"), &bpm);

    auto literal = MakeFloat(120.0f);
    ASSERT_TRUE(bpm.Connect(literal));
    EXPECT_EQ(*bpm.Get(), 120.0f);
    // With its only connection gone the slot falls back to its own default node, whose 135 was
    // untouched while the literal was connected.
    bpm.Disconnect(literal);
    EXPECT_EQ(*bpm.Get(), 135.0f);

    // The range 60 to 160 is declared, not enforced.
    bpm.GetDefault()->SetValue(400.0f);
    EXPECT_EQ(*bpm.Get(), 400.0f);
}

TEST(DocumentNodes, DocumentSlotsTakeOnlyTheirClasses) {
    auto document = Create<Document>("Document");
    auto graph = Create<Graph>("Graph");
    auto movie = std::make_shared<MovieNode>();
    auto properties = Create<PropertiesNode>("Properties");

    // A node of the wrong class is refused by the return value, and the slot stays empty: the
    // getters below still give null.
    EXPECT_FALSE(document->Movie().Connect(graph));
    EXPECT_FALSE(document->Properties().Connect(movie));
    EXPECT_FALSE(document->Graphs().Connect(properties));
    EXPECT_EQ(document->GetMovie(), nullptr);
    EXPECT_EQ(document->GetTempo(), nullptr);

    EXPECT_TRUE(document->Graphs().Connect(graph));
    EXPECT_TRUE(document->Movie().Connect(movie));
    // Graph and movie are not enough: readiness also needs the properties, which hold the tempo.
    EXPECT_FALSE(document->IsReady());  // properties still missing
    EXPECT_TRUE(document->Properties().Connect(properties));
    EXPECT_TRUE(document->IsReady());
    EXPECT_EQ(document->GetMovie(), movie);
    ASSERT_NE(document->GetTempo(), nullptr);
    // Read through the properties' BPM slot, which has nothing connected and so gives its default.
    EXPECT_EQ(*document->GetTempo(), 135.0f);
}

TEST(DocumentNodes, GraphEvaluatesAndListsItsNodesInConnectionOrder) {
    std::vector<std::string> operations;
    auto graph = Create<Graph>("Graph");
    auto first = ProbeNode::Make("first", &operations);
    auto second = ProbeNode::Make("second", &operations);
    // Connected in the reverse of the order they were made in, so the results below can only come
    // from the order of connection.
    graph->Nodes().Connect(second);
    graph->Nodes().Connect(first);

    Evaluate(graph);
    EXPECT_EQ(operations, (std::vector<std::string>{"second", "first"}));

    std::vector<NodePtr> listed;
    CollectNodes(graph, listed, true);
    // What a node depends on is listed before the node itself, so the graph comes last. Evaluating
    // such a list from front to back finds the inputs done first.
    EXPECT_EQ(listed, (std::vector<NodePtr>{second, first, graph}));
}

TEST(DocumentNodes, OnlyTheGraphsOwnNewNameReachesTheDocument) {
    auto document = std::make_shared<RecordingDocument>();
    auto graph = Create<Graph>("Graph");
    auto member = ProbeNode::Make("member");
    graph->Nodes().Connect(member);
    document->Graphs().Connect(graph);
    document->received.clear();

    // The graph is the member's dependant and hears of the new name, but must not hand it on to
    // the document.
    member->SetName("renamed member");
    EXPECT_TRUE(document->received.empty());

    graph->SetName("renamed graph");
    ASSERT_EQ(document->received.size(), 1u);
    EXPECT_EQ(document->received[0].type, MessageType::NameChanged);
    EXPECT_EQ(document->received[0].sender, graph.get());
    // The message names the slot of the receiver through which the sender is connected, which
    // tells a document what kind of child has changed.
    EXPECT_EQ(document->received[0].slot, &document->Graphs());
}

// gtest makes a new fixture for each test, so `before` is counted just ahead of each body. The
// tests compare against it instead of assuming that the set starts empty.
struct FrameCallbacksFixture : testing::Test {
    // Other tests' nodes may be alive; these tests look only at their own.
    size_t before = frameCallbacks.Size();
};

TEST_F(FrameCallbacksFixture, TimeNodeTellsItsDependantsOnlyWhenTheTimeMoves) {
    auto time = Create<GlobalTimeNode>("Global Time");
    auto reader = ProbeNode::Make("reader");
    reader->AddValueSlot<ValueType::Float>("time").Connect(time);
    reader->received.clear();

    frameCallbacks(2.5f);
    // The same time again must send nothing: the count stays at 1 after two frames and becomes 2
    // only when the time moves to 3.
    frameCallbacks(2.5f);
    EXPECT_EQ(*time->GetValue(), 2.5f);
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);
    frameCallbacks(3.0f);
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 2u);
}

TEST_F(FrameCallbacksFixture, DestroyedTimeNodeLeavesTheFrameCallbacks) {
    auto kept = Create<GlobalTimeNode>("Global Time");
    auto dropped = Create<GlobalTimeNode>("Global Time");
    // Each Global Time node registers one callback when made and takes it out when destroyed, so
    // the size follows the number of live nodes.
    EXPECT_EQ(frameCallbacks.Size(), before + 2);
    dropped.reset();
    EXPECT_EQ(frameCallbacks.Size(), before + 1);
    // The remaining node must still be called after its neighbour was taken out of the set.
    frameCallbacks(7.0f);  // would touch the destroyed node if it were still registered
    EXPECT_EQ(*kept->GetValue(), 7.0f);
    kept.reset();
    EXPECT_EQ(frameCallbacks.Size(), before);
}

TEST(DocumentNodes, SceneTimeIsAPlainFloatValue) {
    auto sceneTime = Create<SceneTimeNode>("Scene Time");
    auto reader = ProbeNode::Make("reader");
    reader->AddValueSlot<ValueType::Float>("time").Connect(sceneTime);
    reader->received.clear();
    // Set by hand instead of by frameCallbacks; a dependant is told just as with any other value.
    sceneTime->SetValue(1.25f);
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);
    // It offers no slots for listing, as its value comes only from whoever calls SetValue.
    EXPECT_TRUE(sceneTime->GetListedSlots().empty());
}

}  // namespace
