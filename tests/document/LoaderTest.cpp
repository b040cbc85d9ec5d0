/*
 * Feeds JSON texts to JSONDeserializer, or to LoadDocument, and checks the nodes, connections,
 * slot defaults and log lines that result. Nodes are created first and connected afterwards, so
 * entries may refer to later ones. Most tests open a LogCapture before loading, since refused
 * input shows up as Error lines while the rest of the document still loads. Two node classes
 * registered here cover slot kinds and slot rebuilding, and the size of the global frameCallbacks
 * list shows whether time nodes are still alive. The loader keeps its nodes alive, so tests that
 * look at single nodes hold on to it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <limits>
#include <sstream>

#include "LogCapture.h"
#include "document/Ghost.h"
#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "graph/NodeRegistry.h"
#include "nodes/FloatSplineNode.h"
#include "nodes/FloatToFloatNode.h"
#include "nodes/FloatsToVec3Node.h"
#include "nodes/MaddNode.h"

namespace {

using FloatNode = StaticValueNode<ValueType::Float>;

// A node with one slot of every kind a document can address.
class SlotKindsNode : public Node {
public:
    // Only "Many" carries the Multi flag, so it alone takes a list of ids in "connect"; the others
    // take a single id.
    SlotKindsNode()
        : f(this, fName, kInputSlot),
          v2(this, v2Name, kInputSlot),
          v3(this, v3Name, kInputSlot),
          v4(this, v4Name, kInputSlot),
          text(this, textName, kInputSlot),
          count(this, countName, kInputSlot),
          single(this, singleName, kInputSlot),
          many(this, manyName, kInputSlot | SlotFlags::Multi) {}

    // The names are static, so all instances share them and they exist before a constructor hands
    // them to its slots.
    static inline const SlotName fName = MakeSlotName("F");
    static inline const SlotName v2Name = MakeSlotName("V2");
    static inline const SlotName v3Name = MakeSlotName("V3");
    static inline const SlotName v4Name = MakeSlotName("V4");
    static inline const SlotName textName = MakeSlotName("Text");
    static inline const SlotName countName = MakeSlotName("Count");
    static inline const SlotName singleName = MakeSlotName("Single");
    static inline const SlotName manyName = MakeSlotName("Many");

    ValueSlot<ValueType::Float> f;
    ValueSlot<ValueType::Vec2> v2;
    ValueSlot<ValueType::Vec3> v3;
    ValueSlot<ValueType::Vec4> v4;
    ValueSlot<ValueType::String> text;
    ValueSlot<ValueType::Uint> count;
    Slot single;
    Slot many;
};

// The quoted string is what an entry gives as its "node" member to get this class; without the
// registration the texts below could not create it.
LUMO_NODE_CLASS(SlotKindsNode, "Test Slot Kinds");

// Makes its slot "X" anew when the first node is connected to it, as a node that rebuilds its
// slot set in answer to a message would: the slot the connection went to is destroyed.
class ReshapingNode : public Node {
public:
    ReshapingNode() { Reshape(); }

    // Reacts only to a connection message about the current "X" that names a sender. The counter
    // goes up before the rebuild, so messages sent during or after it cannot start a second one.
    void OnMessage(const NodeMessage& message) override {
        if (message.type == MessageType::SlotConnectionChanged && message.slot == x.get() &&
            message.sender && reshapes == 0) {
            ++reshapes;
            Reshape();
        }
    }

    ValueSlot<ValueType::Float>& X() { return *x; }
    int reshapes = 0;

private:
    // The new slot is built while the old one still exists, and the move assignment then destroys
    // the old one. The two therefore never share an address, and a pointer kept from before the
    // rebuild is dangling, not accidentally right. The slot lists are cleared first, so that they
    // hold the new slot alone.
    void Reshape() {
        ClearSlotLists();
        auto fresh = std::make_unique<ValueSlot<ValueType::Float>>(this, xName, kInputSlot);
        x = std::move(fresh);
    }

    static inline const SlotName xName = MakeSlotName("X");
    std::unique_ptr<ValueSlot<ValueType::Float>> x;
};

LUMO_NODE_CLASS(ReshapingNode, "Test Reshaping");

// Binary mode hands the bytes to the loader as they are stored. A file that cannot be opened gives
// an empty string, so the failure shows up in the load that follows.
std::string ReadFixture(const char* name) {
    std::ifstream file(std::string(LUMO_TEST_DATA) + "/document/fixtures/" + name,
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives null both for an id the loader does not know and for a node of an unrelated class. A
// derived class passes the cast, so NodeAs<FloatNode> also accepts the time nodes; a test that
// needs the exact class asks the registry.
template <class T>
std::shared_ptr<T> NodeAs(const JSONDeserializer& loader, int32_t id) {
    return std::dynamic_pointer_cast<T>(loader.FindNode(id));
}

TEST(Loader, LoadsATypicalDocument) {
    LogCapture log;
    // The list is global and may already hold entries, so the tests compare its size with a count
    // taken before loading, not with a fixed number.
    const size_t callbacksBefore = frameCallbacks.Size();
    std::shared_ptr<Document> document = LoadDocument(ReadFixture("typical.lumo"));
    ASSERT_NE(document, nullptr) << log.Dump();

    // Exactly three lines are allowed, so any warning or error from this fixture fails here,
    // before the texts are compared.
    ASSERT_EQ(log.Lines().size(), 3u) << log.Dump();
    EXPECT_EQ(log.Lines()[0].utf8, "[JSONDeserializer::JSONDeserializer():15]: Loading nodes...");
    EXPECT_EQ(log.Lines()[1].utf8,
              "[JSONDeserializer::JSONDeserializer():20]: Loading connections...");
    EXPECT_EQ(log.Lines()[2].utf8, "[JSONDeserializer::JSONDeserializer():25]: Loading done.");
    EXPECT_EQ(log.Count(LogLevel::Info), 3u);

    EXPECT_EQ(document->GetName(), "demo");
    ASSERT_EQ(document->Graphs().GetCount(), 2u);
    auto main = std::dynamic_pointer_cast<Graph>(document->Graphs().GetNodes()[0]);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetName(), "main");
    EXPECT_EQ(main->GetPosition().x, 10.0f);  // floored
    EXPECT_EQ(main->GetPosition().y, -4.0f);
    ASSERT_EQ(main->Nodes().GetCount(), 5u);

    // The tempo comes from the connected literal; the default was set as well.
    ASSERT_NE(document->GetTempo(), nullptr);
    EXPECT_EQ(*document->GetTempo(), 120.0f);
    auto properties = std::dynamic_pointer_cast<PropertiesNode>(document->Properties().GetNode());
    EXPECT_EQ(*properties->Bpm().GetDefault()->GetValue(), 140.0f);

    // Spline points were inserted in time order; MAdd and the vector follow the scene time.
    const std::vector<NodePtr>& members = main->Nodes().GetNodes();
    auto madd = std::dynamic_pointer_cast<MaddNode>(members[1]);
    auto spline = std::dynamic_pointer_cast<FloatSplineNode>(members[2]);
    auto vec3 = std::dynamic_pointer_cast<FloatsToVec3Node>(members[3]);
    ASSERT_TRUE(madd && spline && vec3);
    SplineFloatComponent& base = *spline->GetComponent(SplineComponentType::Base);
    ASSERT_EQ(base.GetPointCount(), 2);
    EXPECT_TRUE(base.GetPoint(0).linear && base.GetPoint(0).breakpoint);
    EXPECT_EQ(*spline->BeatSpikeLength().Get(), 0.25f);
    // The time has to be written before the reads below, because the operator and the vector are
    // evaluated from it.
    spline->GetSceneTime()->SetValue(2.0f);
    EXPECT_EQ(*madd->GetValue(), 2.25f);  // 0.5 × 0.5 + 2
    const Vec3 vector = *vec3->GetValue();
    EXPECT_TRUE(vector.x == 2.25f && vector.y == -1.0f && vector.z == 0.001f);
    const Vec4 constant =
        *std::dynamic_pointer_cast<StaticValueNode<ValueType::Vec4>>(members[4])->GetValue();
    EXPECT_TRUE(constant.x == 1 && constant.y == 0.5f && constant.z == 0.25f && constant.w == 1);

    // The unconnected Global Time node went with the loader; its "value" was never read.
    EXPECT_EQ(frameCallbacks.Size(), callbacksBefore);
    std::vector<NodePtr> listed;
    CollectNodes(document, listed, true);
    EXPECT_EQ(listed.size(), 10u);  // with the spline's own scene time node
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// A number is refused only when its conversion to a 32-bit float would overflow; the usual
// printed forms of the largest float lie a hair above it and round to it.
TEST(Loader, NumbersUpToTheRoundingLimitOfTheLargestFloatLoad) {
    struct Case {
        const char* text;
        float expected;
    };
    // The float after FLT_MAX would be 2^128, and halfway to it lies about 3.40282356779733662e38.
    // Anything below that rounds down to FLT_MAX, so 3.4028235e38 loads although it is larger than
    // FLT_MAX itself. At the small end, 1.4e-45 rounds to the smallest denormal, while 1e-50 is
    // far below half of it and becomes zero.
    const Case cases[] = {
        {"3.4028234663852886e38", FLT_MAX},
        {"3.4028235e38", FLT_MAX},
        {"-3.40282347e+38", -FLT_MAX},
        {"340282346638528859811704183484516925440", FLT_MAX},  // written as an integer
        {"3.4028235677973362e38", FLT_MAX},  // the last double below the rounding limit
        {"-3.4028235677973362e38", -FLT_MAX},
        {"1.4e-45", std::numeric_limits<float>::denorm_min()},
        {"1e-50", 0.0f},  // underflow is not an error
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The number is pasted in as text, so the loader's own parsing and narrowing are what is
        // tested. The comparison below is exact, with no tolerance.
        JSONDeserializer loader(std::string(R"({"nodes": [{"node": "Float", "id": 1, "value": )") +
                                c.text + "}]}");
        auto node = NodeAs<FloatNode>(loader, 1);
        ASSERT_NE(node, nullptr) << c.text;
        EXPECT_EQ(*node->GetValue(), c.expected) << c.text;
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.text << "\n" << log.Dump();
    }
}

// A Graph lists a chain of operators fed by a Float; each link is one entry's connection.
// `mostUpstreamLast` moves the entry of the chain's first link to the end, so that its news
// crosses the whole chain in one drain.
std::string ChainDocument(int length, bool mostUpstreamLast) {
    // Ids 1 to 3 belong to the Float, the Graph and the Document, and the operators count up from
    // 10. With a length of 3, node 10 connects to 1, node 11 to 10 and node 12 to 11.
    std::string entries = R"({"node": "Float", "id": 1, "value": 2.5})";
    std::string members;
    std::string first;
    for (int i = 0; i < length; ++i) {
        const int id = 10 + i;
        std::string entry = R"(, {"node": "Float To Float", "id": )" + std::to_string(id) +
                            R"(, "slots": {"X": {"connect": )" +
                            std::to_string(i == 0 ? 1 : id - 1) + R"(, "default": 0}}})";
        (i == 0 && mostUpstreamLast ? first : entries) += entry;
        // The Graph lists its members in chain order in both variants; only the place of the first
        // link's entry in "nodes" changes.
        members += (i == 0 ? "" : ", ") + std::to_string(id);
    }
    // Each operator entry starts with its own comma, so `first` can follow the Document entry
    // directly, and the text stays valid JSON when it is empty.
    return R"({"nodes": [)" + entries +
           R"(, {"node": "Graph", "id": 2, "slots": {"nodes": {"connect": [)" + members +
           R"(]}}}, {"node": "Document", "id": 3, "slots": {"graphs": {"connect": [2]}}})" + first +
           "]}";
}

TEST(Loader, LongAcyclicChainsLoadWithoutALoopReport) {
    // The chain is long enough to tell a real loop from mere depth: none of its 10000 links leads
    // back, so no Error line may appear. The last operator has id 10 + 10000 - 1 = 10009.
    constexpr int kLength = 10000;
    for (const bool mostUpstreamLast : {false, true}) {
        SCOPED_TRACE(mostUpstreamLast ? "most upstream link last" : "links in order");
        LogCapture log;
        JSONDeserializer loader(ChainDocument(kLength, mostUpstreamLast));
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
        auto last = NodeAs<FloatToFloatNode>(loader, 10 + kLength - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(*last->GetValue(), 2.5f);
        // A second value sent through the loaded chain shows that every link is live. A broken one
        // would leave the last operator on an old value or on the default 0.
        NodeAs<FloatNode>(loader, 1)->SetValue(-7.0f);
        EXPECT_EQ(*last->GetValue(), -7.0f);
    }
}

TEST(Loader, EmptyDocumentHasNoDocumentNode) {
    LogCapture log;
    EXPECT_EQ(LoadDocument(R"({"nodes": []})"), nullptr);
    // The counts belong to the first load alone; they are read before the second load, because the
    // capture is still running then.
    EXPECT_EQ(log.Count(LogLevel::Info), 3u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // A document with nodes but no "Document" entry gives null as well.
    EXPECT_EQ(LoadDocument(R"({"nodes": [{"node": "Graph", "id": 1}]})"), nullptr);
}

TEST(Loader, TheLastDocumentEntryIsTheDocument) {
    const std::string text = R"({"nodes": [
        {"node": "Document", "id": 1, "name": "first"},
        {"node": "Document", "id": 2, "name": "second"}]})";
    std::shared_ptr<Document> document = LoadDocument(text);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetName(), "second");
}

TEST(Loader, PayloadsAreReadOnlyForTheExactClass) {
    // Both time nodes can be cast to FloatNode, yet their "value" of 5 is left alone and they stay
    // at 0; only the plain Float takes it. The String node's "value" is passed over too, and
    // neither case is an error. Vector members are found by name, so "z" may come first.
    const std::string text = R"({"nodes": [
        {"node": "Global Time", "id": 1, "value": 5},
        {"node": "Scene Time", "id": 2, "value": 5},
        {"node": "Float", "id": 3, "value": 5},
        {"node": "Vec2", "id": 4, "value": {"x": 1.5, "y": -2}},
        {"node": "Vec3", "id": 5, "value": {"z": 3, "y": 2, "x": 1}},
        {"node": "String", "id": 6, "value": "ignored"}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    EXPECT_EQ(*NodeAs<FloatNode>(loader, 1)->GetValue(), 0.0f);
    EXPECT_EQ(*NodeAs<FloatNode>(loader, 2)->GetValue(), 0.0f);
    EXPECT_EQ(*NodeAs<FloatNode>(loader, 3)->GetValue(), 5.0f);
    const Vec2 v2 = *NodeAs<StaticValueNode<ValueType::Vec2>>(loader, 4)->GetValue();
    EXPECT_TRUE(v2.x == 1.5f && v2.y == -2.0f);
    const Vec3 v3 = *NodeAs<StaticValueNode<ValueType::Vec3>>(loader, 5)->GetValue();
    EXPECT_TRUE(v3.x == 1 && v3.y == 2 && v3.z == 3);
    EXPECT_EQ(*NodeAs<StaticValueNode<ValueType::String>>(loader, 6)->GetValue(), "");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

TEST(Loader, SlotDefaultsOfEveryWritableType) {
    // "Count" and "Single" are given a string as default. The loader does not read defaults for
    // these kinds of slot, so the wrong type raises no error and "Count" stays 0.
    const std::string text = R"({"nodes": [
        {"node": "Test Slot Kinds", "id": 1, "slots": {
            "F": {"default": 3},
            "V2": {"default": {"x": 1, "y": 2}},
            "V3": {"default": {"x": 1, "y": 2, "z": 3}},
            "V4": {"default": {"x": 1, "y": 2, "z": 3, "w": 4}},
            "Text": {"default": "hello"},
            "Count": {"default": "not read"},
            "Single": {"default": "not read"}}},
        {"node": "Test Slot Kinds", "id": 2}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto node = NodeAs<SlotKindsNode>(loader, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(*node->f.Get(), 3.0f);
    EXPECT_EQ(node->v2.Get()->y, 2.0f);
    EXPECT_EQ(node->v3.Get()->z, 3.0f);
    EXPECT_EQ(node->v4.Get()->w, 4.0f);
    EXPECT_EQ(*node->text.Get(), "hello");
    EXPECT_EQ(*node->count.Get(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();

    // An entry without "slots" leaves every slot as constructed.
    auto untouched = NodeAs<SlotKindsNode>(loader, 2);
    EXPECT_TRUE(untouched->f.IsDefault() && untouched->text.IsDefault());
    EXPECT_EQ(untouched->single.GetDirectNode(), nullptr);
    EXPECT_EQ(untouched->many.GetCount(), 0u);
}

TEST(Loader, ConnectionsMayNameLaterEntries) {
    // Entry 1 refers to ids 2 and 3, which are listed after it. That works because no connection
    // is made until all nodes exist.
    const std::string text = R"({"nodes": [
        {"node": "Test Slot Kinds", "id": 1, "slots": {
            "F": {"connect": 3, "default": 7},
            "Single": {"connect": 2},
            "Many": {"connect": [3, 2, 3]}}},
        {"node": "Graph", "id": 2},
        {"node": "Float", "id": 3, "value": 1.5}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto node = NodeAs<SlotKindsNode>(loader, 1);
    EXPECT_EQ(*node->f.Get(), 1.5f);
    EXPECT_EQ(*node->f.GetDefault()->GetValue(), 7.0f);  // a default is set even when connected
    EXPECT_EQ(node->single.GetDirectNode(), loader.FindNode(2));
    // A multi slot holds each node once; the repeated id is refused without a word.
    EXPECT_EQ(node->many.GetNodes(),
              (std::vector<NodePtr>{loader.FindNode(3), loader.FindNode(2)}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

TEST(Loader, RefusedConnectionIsLeftToTheSlot) {
    // A Vec3 node does not fit a Float slot. The slot turns it down, the loader logs nothing, and
    // the default of the same entry is still applied, so the slot reads 4.
    const std::string text = R"({"nodes": [
        {"node": "Test Slot Kinds", "id": 1, "slots": {"F": {"connect": 2, "default": 4}}},
        {"node": "Vec3", "id": 2, "value": {"x": 0, "y": 0, "z": 0}}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    EXPECT_EQ(*NodeAs<SlotKindsNode>(loader, 1)->f.Get(), 4.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// The steps of a slot entry after one that rebuilt the node's slots reach the slot of that name
// as it is then, not the one the entry began with.
TEST(Loader, ASlotEntryFollowsItsSlotThroughARebuild) {
    // Connecting node 2 makes the node replace "X", which takes the new connection with it. The
    // default 3 must then go to the fresh slot, so the loader has to look "X" up again by name; a
    // pointer kept from the start of the entry would lead to a destroyed slot. A result of 3, not
    // the connected 1, shows both steps.
    const std::string text = R"({"nodes": [
        {"node": "Test Reshaping", "id": 1, "slots": {"X": {"connect": 2, "default": 3}}},
        {"node": "Float", "id": 2, "value": 1}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto node = NodeAs<ReshapingNode>(loader, 1);
    EXPECT_EQ(node->reshapes, 1);
    EXPECT_EQ(*node->X().Get(), 3.0f);  // the new slot, on its default
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

TEST(Loader, MultiSingleMismatchSkipsConnectionAndDefault) {
    // Whether "connect" is a list decides the match, not what it holds: an empty list on "Single"
    // is as much a mismatch as [2] on "F". A mismatch drops the default of that slot too, so "F"
    // stays at 0 and not 9, while "V2" in the same entry is still set.
    const std::string text = R"({"nodes": [
        {"node": "Test Slot Kinds", "id": 1, "slots": {
            "F": {"connect": [2], "default": 9},
            "Many": {"connect": 2},
            "Single": {"connect": []},
            "V2": {"default": {"x": 5, "y": 6}}}},
        {"node": "Float", "id": 2, "value": 1}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto node = NodeAs<SlotKindsNode>(loader, 1);
    EXPECT_TRUE(node->f.IsDefault());
    EXPECT_EQ(*node->f.Get(), 0.0f);
    EXPECT_EQ(node->many.GetCount(), 0u);
    EXPECT_EQ(node->v2.Get()->x, 5.0f);  // the rest of the entry is applied
    EXPECT_EQ(log.Count(LogLevel::Error), 3u) << log.Dump();
    EXPECT_EQ(log.CountContaining(
                  LogLevel::Error,
                  "[JSONDeserializer::ConnectSlots():154]: Multi/single slot mismatch: F"),
              1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Multi/single slot mismatch: Many"), 1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Multi/single slot mismatch: Single"), 1u);
}

TEST(Loader, SlotNamesAreMatchedByteForByte) {
    // A capital letter or a trailing space makes a different name. "nodes " is reported although
    // its settings are empty, so the name is looked up before anything in it is read. The
    // correctly spelled slot after the two bad ones is still connected.
    const std::string text = R"({"nodes": [
        {"node": "Graph", "id": 1, "slots": {"Nodes": {"connect": [2]}, "nodes ": {},
                                             "nodes": {"connect": [2]}}},
        {"node": "Graph", "id": 2}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    EXPECT_EQ(NodeAs<Graph>(loader, 1)->Nodes().GetCount(), 1u);
    ASSERT_EQ(log.Count(LogLevel::Error), 2u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "[JSONDeserializer::ConnectSlots():140]: No such slot: Nodes"),
              1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "No such slot: nodes "), 1u);
}

TEST(Loader, RepeatedIdTakesTheLaterNode) {
    // The first "Global Time" loses its id to the Float; both entries' slot settings go to the
    // Float, and the Global Time node lives only as long as the loader.
    const std::string text = R"({"nodes": [
        {"node": "Global Time", "id": 5, "slots": {"F": {}}},
        {"node": "Float", "id": 5, "value": 2},
        {"node": "Test Slot Kinds", "id": 6, "slots": {"F": {"connect": 5}}}]})";
    const size_t callbacksBefore = frameCallbacks.Size();
    LogCapture log;
    {
        // The inner scope ends the loader's life while the log stays open, so the callbacks can be
        // counted again afterwards.
        JSONDeserializer loader(text);
        // The replaced Global Time node can no longer be found by id, but the loader still owns
        // it, which is why its callback is counted here and gone after the scope.
        EXPECT_EQ(frameCallbacks.Size(), callbacksBefore + 1);
        EXPECT_EQ(GetRegistry().FindByType(*loader.FindNode(5))->name, "Float");
        EXPECT_EQ(*NodeAs<SlotKindsNode>(loader, 6)->f.Get(), 2.0f);
    }
    EXPECT_EQ(frameCallbacks.Size(), callbacksBefore);
    // The first entry's "F" was looked for on the Float, which has no such slot.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "No such slot: F"), 1u) << log.Dump();
}

TEST(Loader, TheFirstOfARepeatedMemberOfAnEntryCounts) {
    // Later members of the same name are ignored, whatever their values; the members of an
    // entry may come in any order, before or after its payload.
    const std::string text = R"({"nodes": [
        {"value": 2, "name": "first", "id": 4, "node": "Float", "id": 5, "node": "Graph",
         "name": "second", "position": {"x": 1, "y": 2}, "position": {"x": 3, "y": 4}},
        {"name": ["ignored"], "node": "Graph", "id": 6, "name": "after"},
        {"id": 7, "position": {"y": 9, "x": 8, "x": 0}, "node": "Graph", "id": {"id": 8}},
        {"node": "Graph", "id": 2147483647, "name": "largest id"},
        {"node": "Graph", "id": 9.0, "name": "an integer written with a point"}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    const NodePtr& first = loader.FindNode(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(loader.FindNode(5), nullptr);
    EXPECT_EQ(GetRegistry().FindByType(*first)->name, "Float");
    EXPECT_EQ(first->GetName(), "first");
    EXPECT_EQ(first->GetPosition(), (Vec2{1, 2}));
    ASSERT_NE(loader.FindNode(6), nullptr);
    // The first "name" is an array, which is an error. The valid string later in the entry does
    // not take its place, so the node loads with an empty name.
    EXPECT_EQ(loader.FindNode(6)->GetName(), "");
    ASSERT_NE(loader.FindNode(7), nullptr);
    // The rule also holds inside "position": of the two "x" members the first counts, giving 8.
    // The second "id" of that entry is an object, and it is ignored without an error.
    EXPECT_EQ(loader.FindNode(7)->GetPosition(), (Vec2{8, 9}));
    // 2147483647 is the largest value of a 32-bit signed id and has to load unchanged.
    ASSERT_NE(loader.FindNode(2147483647), nullptr);
    EXPECT_EQ(loader.FindNode(2147483647)->GetName(), "largest id");
    // An id written as 9.0 is not accepted as an integer, so this entry gives no node. Its message
    // names only the entry's position, counted from 0, as there is no id to show.
    EXPECT_EQ(loader.FindNode(9), nullptr);
    // The name written as an array, and the id written with a point.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Entry 1 (id 6): \"name\" is not a string."),
              1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Entry 4: \"id\" is not an integer."), 1u);
}

TEST(Loader, UnreachableNodesGoWithTheLoader) {
    // Node 3 is held by the graph, and the graph by the document. Nothing is connected to node 4,
    // so it is released with the loader inside LoadDocument.
    const std::string text = R"({"nodes": [
        {"node": "Document", "id": 1, "slots": {"graphs": {"connect": [2]}}},
        {"node": "Graph", "id": 2, "slots": {"nodes": {"connect": [3]}}},
        {"node": "Global Time", "id": 3},
        {"node": "Global Time", "id": 4}]})";
    const size_t callbacksBefore = frameCallbacks.Size();
    std::shared_ptr<Document> document = LoadDocument(text);
    EXPECT_EQ(frameCallbacks.Size(), callbacksBefore + 1);  // only the one in the graph
    // This is the last owner of the whole chain. Releasing it destroys the graph and its Global
    // Time node, whose callback goes too.
    document.reset();
    EXPECT_EQ(frameCallbacks.Size(), callbacksBefore);
}

TEST(Loader, GhostFlagsAreSetAndPosted) {
    // The two slots of one node get opposite flags, which shows that the flag belongs to the slot
    // and not to the node.
    const std::string text = R"({"nodes": [
        {"node": "MAdd", "id": 1, "slots": {"A": {"ghost": true, "default": 1},
                                            "B": {"ghost": false, "default": 1}}}]})";
    JSONDeserializer loader(text);
    auto madd = NodeAs<MaddNode>(loader, 1);
    EXPECT_TRUE(madd->A().GetGhost());
    EXPECT_FALSE(madd->B().GetGhost());
}

TEST(Loader, SplinePointsKeepListedOrderAtEqualTimes) {
    // The base points are listed with times 1, 1, 0, 3 and end up as 0, 1, 1, 3. The two at time 1
    // keep their listed order, 10 before 20, and the value at exactly 1 is that of the later one.
    // The single noise point must not end up among them.
    const std::string text = R"({"nodes": [{"node": "Float Spline", "id": 1,
        "noise": [
            {"time": 2, "value": 9, "autotangent": true, "breakpoint": false, "linear": false}],
        "base": [
            {"time": 1, "value": 10, "autotangent": true, "breakpoint": false, "linear": true},
            {"time": 1, "value": 20, "autotangent": true, "breakpoint": false, "linear": true},
            {"time": 0, "value": 0, "autotangent": true, "breakpoint": false, "linear": false},
            {"time": 3, "value": 5, "autotangent": false, "breakpoint": false, "linear": false}]}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto spline = NodeAs<FloatSplineNode>(loader, 1);
    SplineFloatComponent& base = *spline->GetComponent(SplineComponentType::Base);
    ASSERT_EQ(base.GetPointCount(), 4);
    EXPECT_EQ(base.GetPoint(0).value, 0.0f);
    EXPECT_EQ(base.GetPoint(1).value, 10.0f);
    EXPECT_EQ(base.GetPoint(2).value, 20.0f);
    EXPECT_FALSE(base.GetPoint(3).autotangent);
    EXPECT_EQ(base.GetPoint(3).tangentIn, 0.0f);  // inserted last: 0, and kept
    EXPECT_EQ(spline->GetComponent(SplineComponentType::Noise)->GetPointCount(), 1);
    EXPECT_EQ(spline->ValueAt(1.0f), 20.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

TEST(Loader, SplinePointMembersInAnyOrderAndTheFirstOfTwoSameNamedOnesCounts) {
    // The first point listed has time 2 and value 4; its later 7 and 99 are ignored, as is the
    // unknown member "note". The second point has time 0 and is sorted ahead of it, so the first
    // one is read back at index 1.
    const std::string text = R"({"nodes": [{"node": "Float Spline", "id": 1, "base": [
        {"linear": true, "note": "x", "value": 4, "breakpoint": false, "time": 2,
         "autotangent": false, "value": 99, "time": 7},
        {"autotangent": true, "time": 0, "breakpoint": false, "linear": false, "value": 1}]}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    SplineFloatComponent& base =
        *NodeAs<FloatSplineNode>(loader, 1)->GetComponent(SplineComponentType::Base);
    ASSERT_EQ(base.GetPointCount(), 2);
    EXPECT_EQ(base.GetPoint(0).time, 0.0f);
    EXPECT_EQ(base.GetPoint(0).value, 1.0f);
    EXPECT_EQ(base.GetPoint(1).time, 2.0f);
    EXPECT_EQ(base.GetPoint(1).value, 4.0f);
    EXPECT_TRUE(base.GetPoint(1).linear);
    EXPECT_FALSE(base.GetPoint(1).autotangent);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

TEST(Loader, SplineComponentsAreReadInEnumeratorOrder) {
    // Each array holds one unreadable point: the Error lines show the reading order.
    const std::string bad = R"([{"time": 0}])";
    // The arrays stand in a different order here than the one expected below, so reading them as
    // they come in the text would fail the comparison.
    const std::string text = R"({"nodes": [{"node": "Float Spline", "id": 1, "beat_quantizer": )" +
                             bad + R"(, "beat_spike_intensity": )" + bad + R"(, "noise": )" + bad +
                             R"(, "beat_spike_frequency": )" + bad + R"(, "base": )" + bad + "}]}";
    LogCapture log;
    JSONDeserializer loader(text);
    std::vector<std::string> order;
    for (const LogCapture::Line& line : log.Lines()) {
        if (line.level == LogLevel::Error) {
            // Cuts off what comes before the entry text. If a message lacks it, find returns npos
            // and substr throws, which fails the test.
            order.push_back(line.utf8.substr(line.utf8.find("Entry 0 (id 1): \"")));
        }
    }
    // Each point lacks several members but gives one message, about the first one missed, and a
    // bad component does not keep the next from being read.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "Entry 0 (id 1): \"base/0/value\" is missing.",
                         "Entry 0 (id 1): \"noise/0/value\" is missing.",
                         "Entry 0 (id 1): \"beat_spike_frequency/0/value\" is missing.",
                         "Entry 0 (id 1): \"beat_spike_intensity/0/value\" is missing.",
                         "Entry 0 (id 1): \"beat_quantizer/0/value\" is missing.",
                     }));
}

TEST(Loader, GhostOriginalIsConnectedBeforeTheOtherSlots) {
    //   [Float 1] -> B [MAdd 2, "A" exposed] ;  ghost 3 of 2, "A" fed by [Float 4]
    const std::string text = R"({"nodes": [
        {"node": "Float", "id": 1, "value": 10},
        {"node": "MAdd", "id": 2, "slots": {"A": {"ghost": true, "default": 2},
                                            "B": {"connect": 1, "default": 1}}},
        {"node": "ghost", "id": 3, "slots": {"A": {"connect": 4, "default": 0},
                                             "Original": {"connect": 2}}},
        {"node": "Float", "id": 4, "value": 3},
        {"node": "Test Slot Kinds", "id": 5, "slots": {"F": {"connect": 3, "default": 0}}}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto ghost = NodeAs<Ghost>(loader, 3);
    ASSERT_NE(ghost, nullptr);
    // The two results differ only in "A": the original uses its default 2, the ghost the 3 from
    // Float 4. Both take "B" from Float 1, although the ghost's entry does not mention "B".
    EXPECT_EQ(*NodeAs<MaddNode>(loader, 2)->GetValue(), 20.0f);    // the original: 2 × 10
    EXPECT_EQ(*NodeAs<SlotKindsNode>(loader, 5)->f.Get(), 30.0f);  // through the ghost: 3 × 10
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

}  // namespace
