#include "graph/Slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "ProbeNode.h"
#include "graph/Graph.h"
#include "graph/MessageQueue.h"
#include "graph/TypedSlot.h"
#include "nodes/FloatToFloatNode.h"

namespace {

using Received = ProbeNode::Received;

size_t Occurrences(const Node& node, const Slot* slot) {
    const auto& dependants = node.GetDependants();
    return static_cast<size_t>(std::count(dependants.begin(), dependants.end(), slot));
}

struct SlotFixture : testing::Test {
    std::shared_ptr<ProbeNode> owner = ProbeNode::Make("owner");
    std::shared_ptr<ProbeNode> a = ProbeNode::Make("a");
    std::shared_ptr<ProbeNode> b = ProbeNode::Make("b");
    Slot& single = owner->AddSlot("single");
    Slot& multi = owner->AddSlot("multi", kInputSlot | SlotFlags::Multi);

    // SlotConnectionChanged messages the owner received, as (slot, sender) pairs.
    std::vector<std::pair<Slot*, Node*>> ConnectionMessages() const {
        std::vector<std::pair<Slot*, Node*>> messages;
        for (const Received& message : owner->received) {
            if (message.type == MessageType::SlotConnectionChanged) {
                messages.emplace_back(message.slot, message.sender);
            }
        }
        return messages;
    }
};

TEST_F(SlotFixture, SingleSlotConnectReplacesAndReportsTheNewNode) {
    EXPECT_TRUE(single.Connect(a));
    EXPECT_TRUE(single.Connect(b));
    EXPECT_EQ(single.GetNode(), b);
    EXPECT_EQ(Occurrences(*a, &single), 0u);
    EXPECT_EQ(Occurrences(*b, &single), 1u);
    using Message = std::pair<Slot*, Node*>;
    EXPECT_EQ(ConnectionMessages(), (std::vector<Message>{{&single, a.get()}, {&single, b.get()}}));
}

TEST_F(SlotFixture, SingleSlotConnectOfTheHeldNodeSendsNothing) {
    single.Connect(a);
    owner->received.clear();
    EXPECT_TRUE(single.Connect(a));
    EXPECT_TRUE(owner->received.empty());
}

TEST_F(SlotFixture, ConnectNullEmptiesASingleSlotAndReportsANullSender) {
    single.Connect(a);
    owner->received.clear();
    EXPECT_TRUE(single.Connect(nullptr));
    EXPECT_EQ(single.GetDirectNode(), nullptr);
    EXPECT_EQ(ConnectionMessages(), (std::vector<std::pair<Slot*, Node*>>{{&single, nullptr}}));
    owner->received.clear();
    EXPECT_TRUE(single.Connect(nullptr));  // already empty
    EXPECT_TRUE(owner->received.empty());
}

TEST_F(SlotFixture, DisconnectEmptiesASingleSlotWhateverTheArgument) {
    single.Connect(a);
    single.Disconnect(b);
    EXPECT_EQ(single.GetDirectNode(), nullptr);
    EXPECT_TRUE(a->GetDependants().empty());
}

TEST_F(SlotFixture, MultiSlotRefusesNullAndDuplicates) {
    EXPECT_TRUE(multi.Connect(a));
    EXPECT_FALSE(multi.Connect(a));
    EXPECT_FALSE(multi.Connect(nullptr));
    EXPECT_TRUE(multi.Connect(b));
    EXPECT_EQ(multi.GetNodes(), (std::vector<NodePtr>{a, b}));
    EXPECT_EQ(Occurrences(*a, &multi), 1u);
    EXPECT_EQ(ConnectionMessages().size(), 2u);
}

// A multi slot looks for the node it is offered through the shorter of two lists: its own
// entries, or the slots that hold the node. Either way it refuses the node it holds and takes a
// node that other slots hold but it does not.
TEST_F(SlotFixture, MultiSlotFindsItsEntriesWhicheverListIsShorter) {
    struct Case {
        const char* what;
        size_t entries;       // other nodes the multi slot holds first
        size_t otherHolders;  // slots of other nodes that hold `a`
    };
    const Case cases[] = {
        {"long slot, node held nowhere else", 50, 0},
        {"short slot, node held by many", 1, 50},
        {"both long", 40, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = ProbeNode::Make("node");
        auto holder = ProbeNode::Make("holder");
        Slot& slot = holder->AddSlot("many", kInputSlot | SlotFlags::Multi);
        std::vector<std::shared_ptr<ProbeNode>> keep;
        for (size_t i = 0; i < c.entries; ++i) {
            keep.push_back(ProbeNode::Make("entry"));
            ASSERT_TRUE(slot.Connect(keep.back()));
        }
        for (size_t i = 0; i < c.otherHolders; ++i) {
            keep.push_back(ProbeNode::Make("other"));
            keep.back()->AddSlot("in", kInputSlot | SlotFlags::Multi).Connect(node);
        }
        EXPECT_TRUE(slot.Connect(node));
        EXPECT_FALSE(slot.Connect(node));
        if (c.entries > 0) {
            EXPECT_FALSE(slot.Connect(keep.front()));  // an earlier entry is refused too
        }
        EXPECT_EQ(slot.GetCount(), c.entries + 1);
        EXPECT_EQ(Occurrences(*node, &slot), 1u);
        EXPECT_EQ(node->GetDependants().size(), c.otherHolders + 1);
    }
}

TEST_F(SlotFixture, MultiSlotDisconnectDropsTheEntryOrLogsWhenAbsent) {
    multi.Connect(a);
    multi.Connect(b);
    owner->received.clear();
    LogCapture log;
    multi.Disconnect(a);
    EXPECT_EQ(multi.GetNodes(), std::vector<NodePtr>{b});
    EXPECT_TRUE(a->GetDependants().empty());
    EXPECT_EQ(ConnectionMessages(), (std::vector<std::pair<Slot*, Node*>>{{&multi, a.get()}}));

    multi.Disconnect(a);
    EXPECT_EQ(multi.GetNodes(), std::vector<NodePtr>{b});
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].utf8, "[Slot::Disconnect():127]: Node was not found.");
}

TEST_F(SlotFixture, DisconnectAllSendsOneMessageOnlyWhenAskedTo) {
    struct Case {
        bool useMulti;
        bool connectFirst;
        bool notify;
        size_t messages;
    };
    const Case cases[] = {
        {false, true, false, 0}, {false, true, true, 1}, {false, false, true, 1},
        {true, true, false, 0},  {true, true, true, 1},  {true, false, true, 1},
    };
    for (const Case& test : cases) {
        Slot& slot = test.useMulti ? multi : single;
        if (test.connectFirst) {
            slot.Connect(a);
            slot.Connect(b);
        }
        owner->received.clear();
        slot.DisconnectAll(test.notify);
        EXPECT_EQ(ConnectionMessages().size(), test.messages);
        EXPECT_EQ(slot.GetDirectNode(), nullptr);
        EXPECT_EQ(slot.GetCount(), 0u);
        EXPECT_TRUE(a->GetDependants().empty() && b->GetDependants().empty());
    }
}

TEST_F(SlotFixture, SlotConnectionChangedTravelsDownstreamAsUpstreamConnectionChanged) {
    auto downstream = ProbeNode::Make("downstream");
    downstream->AddSlot("input").Connect(owner);
    downstream->received.clear();
    single.Connect(a);
    EXPECT_EQ(downstream->CountReceived(MessageType::UpstreamConnectionChanged), 1u);
}

TEST_F(SlotFixture, SetGhostPostsEvenWhenTheFlagIsUnchanged) {
    single.SetGhost(false);
    single.SetGhost(true);
    EXPECT_TRUE(single.GetGhost());
    EXPECT_EQ(owner->CountReceived(MessageType::SlotGhostChanged), 2u);
    EXPECT_EQ(owner->CountReceived(MessageType::UpstreamGhostChanged), 2u);
}

TEST(TypedSlot, JudgesANodeByWhatItResolvesTo) {
    auto owner = ProbeNode::Make("owner");
    TypedSlot<ProbeNode> slot(owner.get(), MakeSlotName("typed"), kInputSlot);
    auto standIn = std::make_shared<StandInNode>();

    EXPECT_FALSE(slot.Connect(std::make_shared<Node>()));
    EXPECT_FALSE(slot.Connect(standIn));  // resolves to nothing
    standIn->target = ProbeNode::Make("target");
    EXPECT_TRUE(slot.Connect(standIn));
    EXPECT_EQ(slot.GetDirectNode(), standIn);
    EXPECT_EQ(slot.GetNode(), standIn->target);
    EXPECT_FALSE(slot.AcceptsType(ValueType::Float));
}

TEST(Slot, DestroyingAnOwnerReleasesWhatOnlyItHeldWithoutMessages) {
    auto held = ProbeNode::Make("held");
    std::weak_ptr<ProbeNode> heldAlive = held;
    auto watcher = ProbeNode::Make("watcher");
    auto owner = ProbeNode::Make("owner");
    owner->AddSlot("input").Connect(held);
    watcher->AddSlot("input", kInputSlot | SlotFlags::Multi).Connect(held);
    held.reset();
    watcher->received.clear();

    owner.reset();
    EXPECT_FALSE(heldAlive.expired());  // the watcher still holds it
    EXPECT_EQ(heldAlive.lock()->GetDependants().size(), 1u);
    EXPECT_TRUE(watcher->received.empty());
    watcher.reset();
    EXPECT_TRUE(heldAlive.expired());
}

TEST(SlotName, IsOneObjectSharedUntilItsLastHolderLetsGo) {
    static_assert(sizeof(SlotName) == sizeof(void*));
    SlotName gain = MakeSlotName("Gain");
    SlotName copy = gain;
    const SlotName twin = MakeSlotName("Gain");
    EXPECT_EQ(copy, gain);
    EXPECT_EQ(copy.get(), gain.get());
    EXPECT_NE(twin, gain);  // the same text is not the same name
    EXPECT_EQ(*twin, *gain);
    {
        const SlotName moved = std::move(copy);
        EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): moved-from names are empty
        EXPECT_EQ(moved, gain);
    }
    EXPECT_EQ(*gain, "Gain");  // still held by `gain`
    gain = twin;               // lets go of the first object, the last holder
    const SlotName& same = gain;
    gain = same;  // assigning a name to itself keeps it
    EXPECT_EQ(gain, twin);
    EXPECT_EQ(gain->size(), 4u);
    EXPECT_EQ(SlotName().get(), nullptr);
}

TEST(Node, FindsNamedSlotsInRegistrationOrderAndReplacesBySharedName) {
    auto node = std::make_shared<ProbeNode>();
    const SlotName shared = MakeSlotName("shared");
    Slot first(node.get(), shared, SlotFlags::Named);
    Slot second(node.get(), MakeSlotName("color"), SlotFlags::Named);
    Slot third(node.get(), MakeSlotName("color"), SlotFlags::Named);
    EXPECT_EQ(node->FindSlot("color"), &second);  // equal text, other name object: first wins
    Slot replacement(node.get(), shared, SlotFlags::Named);
    EXPECT_EQ(node->FindSlot("shared"), &replacement);  // same name object: replaced
    EXPECT_EQ(node->FindSlot("missing"), nullptr);
    Slot again(node.get(), MakeSlotName("color"), SlotFlags::Named);
    Slot thirdName(node.get(), third.GetNameObject(), SlotFlags::Named);
    EXPECT_EQ(node->FindSlot("color"),
              &second);  // neither a later name nor the third's replaced it
    Slot secondName(node.get(), second.GetNameObject(), SlotFlags::Named);
    EXPECT_EQ(node->FindSlot("color"), &secondName);
    Slot unnamed(node.get(), MakeSlotName("hidden"), SlotFlags::Dependency | SlotFlags::Listed);
    EXPECT_EQ(node->FindSlot("hidden"), nullptr);
    EXPECT_EQ(node->GetDependencySlots().ToVector(), std::vector<Slot*>{&unnamed});
    node->ClearSlotLists();
    EXPECT_EQ(node->FindSlot("color"), nullptr);
    EXPECT_TRUE(node->GetListedSlots().empty());
}

TEST(Node, EachSlotListShowsItsRoleInRegistrationOrder) {
    auto node = std::make_shared<ProbeNode>();
    Slot input(node.get(), MakeSlotName("input"), kInputSlot);
    Slot hidden(node.get(), MakeSlotName("hidden"), SlotFlags::None);  // owned, in no list
    Slot listed(node.get(), MakeSlotName("listed"), SlotFlags::Listed);
    Slot dependency(node.get(), MakeSlotName("dependency"), SlotFlags::Dependency);
    Slot named(node.get(), MakeSlotName("named"), SlotFlags::Named | SlotFlags::Multi);
    const struct {
        SlotList list;
        std::vector<Slot*> expected;
    } cases[] = {
        {node->GetDependencySlots(), {&input, &dependency}},
        {node->GetListedSlots(), {&input, &listed}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.list.ToVector(), test.expected);
        ASSERT_EQ(test.list.size(), test.expected.size());
        for (size_t i = 0; i < test.expected.size(); ++i) {
            EXPECT_EQ(test.list[i], test.expected[i]) << i;
        }
    }
    EXPECT_EQ(node->FindSlot("named"), &named);
    EXPECT_EQ(node->FindSlot("hidden"), nullptr);

    // A walk keeps its place while slots are registered and the lists cleared under it.
    const SlotList dependencies = node->GetDependencySlots();
    std::vector<Slot*> walked;
    for (Slot* slot : dependencies) {
        walked.push_back(slot);
        if (walked.size() == 1) {
            for (int i = 0; i < 64; ++i) {  // enough to move the entries
                node->Node::AddSlot(&listed, SlotFlags::Listed);
            }
            node->Node::AddSlot(&hidden, SlotFlags::Dependency);
        }
    }
    EXPECT_EQ(walked, (std::vector<Slot*>{&input, &dependency, &hidden}));
    walked.clear();
    for (Slot* slot : dependencies) {
        walked.push_back(slot);
        node->ClearSlotLists();
    }
    EXPECT_EQ(walked, std::vector<Slot*>{&input});
    EXPECT_TRUE(dependencies.empty());
}

TEST(Node, NameAndTagPostNameChangedPositionIsFloored) {
    auto node = std::make_shared<ProbeNode>();
    auto downstream = ProbeNode::Make("downstream");
    downstream->AddSlot("input").Connect(node);
    downstream->received.clear();

    node->SetName("renamed");
    EXPECT_EQ(node->GetName(), "renamed");
    EXPECT_EQ(node->CountReceived(MessageType::NameChanged), 1u);
    EXPECT_TRUE(downstream->received.empty());

    node->SetTag(42);
    EXPECT_EQ(node->GetTag(), 42u);
    EXPECT_EQ(node->CountReceived(MessageType::NameChanged), 2u);
    EXPECT_EQ(downstream->CountReceived(MessageType::NameChanged), 1u);

    node->SetPosition(2.7f, -1.2f);
    EXPECT_EQ(node->GetPosition().x, 2.0f);
    EXPECT_EQ(node->GetPosition().y, -2.0f);
    EXPECT_EQ(node->CountReceived(MessageType::NameChanged), 2u);
}

// The editor's data of a node: a new name keeps the position and the tag, may be made from the
// name it replaces, and may be of any length or hold zero bytes.
TEST(Node, ANewNameKeepsTheRestOfTheEditorData) {
    auto node = std::make_shared<FloatToFloatNode>();
    EXPECT_EQ(node->GetName(), "");
    node->SetPosition(3.7f, -4.2f);
    node->SetTag(9);
    const std::string names[] = {"first", std::string("a\0b", 3), std::string(5000, 'x'), ""};
    for (const std::string& name : names) {
        node->SetName(name);
        EXPECT_EQ(node->GetName(), name);
        EXPECT_EQ(node->GetPosition().x, 3.0f);
        EXPECT_EQ(node->GetPosition().y, -5.0f);
        EXPECT_EQ(node->GetTag(), 9u);
    }
    node->SetName("renamed");
    node->SetName(node->GetName().substr(2));  // from the block it replaces
    EXPECT_EQ(node->GetName(), "named");

    auto unnamed = std::make_shared<FloatToFloatNode>();
    unnamed->SetTag(4);
    EXPECT_EQ(unnamed->GetName(), "");
    EXPECT_EQ(unnamed->GetTag(), 4u);
}

// A node whose class does not hear names is not sent its own; what is below it still hears of
// a new tag.
TEST(Node, ANameIsNewsOnlyToAClassThatHearsNames) {
    auto op = std::make_shared<FloatToFloatNode>();
    auto downstream = ProbeNode::Make("downstream");
    downstream->AddSlot("input").Connect(op);
    downstream->received.clear();
    const uint64_t before = MessageQueue::Get().HandledCount();
    op->SetName("renamed");
    EXPECT_EQ(op->GetName(), "renamed");
    EXPECT_EQ(MessageQueue::Get().HandledCount(), before);
    op->SetTag(7);
    EXPECT_EQ(MessageQueue::Get().HandledCount(), before + 1);
    EXPECT_EQ(downstream->CountReceived(MessageType::NameChanged), 1u);

    auto graph = std::make_shared<Graph>();  // a graph tells its document of its new name
    auto document = ProbeNode::Make("document");
    document->AddSlot("graphs").Connect(graph);
    document->received.clear();
    graph->SetName("scene");
    EXPECT_EQ(document->CountReceived(MessageType::NameChanged), 1u);
}

// A graph does not react to changes of its list: they are not sent to it while nothing that
// holds it hears of upstream connections. Once something does, each change reaches it as
// before; a class that hears everything is sent the changes of its own lists all along.
//
//   watcher --"graph"--> graph --"nodes"--> a, b
//   probe --"list"--> a
TEST(Node, ChangesOfAListAreSentOnlyWhereTheyAreHeard) {
    auto graph = std::make_shared<Graph>();
    auto a = std::make_shared<FloatToFloatNode>();
    auto b = std::make_shared<FloatToFloatNode>();
    const uint64_t before = MessageQueue::Get().HandledCount();
    ASSERT_TRUE(graph->Nodes().Connect(a));
    graph->Nodes().Disconnect(a);
    ASSERT_TRUE(graph->Nodes().Connect(a));
    EXPECT_EQ(MessageQueue::Get().HandledCount(), before);
    EXPECT_EQ(graph->Nodes().GetNodes().size(), 1u);

    auto watcher = ProbeNode::Make("watcher");
    watcher->AddSlot("graph").Connect(graph);
    watcher->received.clear();
    ASSERT_TRUE(graph->Nodes().Connect(b));
    EXPECT_EQ(watcher->CountReceived(MessageType::UpstreamConnectionChanged), 1u);
    graph->Nodes().Disconnect(b);
    EXPECT_EQ(watcher->CountReceived(MessageType::UpstreamConnectionChanged), 2u);

    auto probe = ProbeNode::Make("probe");
    Slot& list = probe->AddSlot("list", kInputSlot | SlotFlags::Multi);
    probe->received.clear();
    ASSERT_TRUE(list.Connect(a));
    ASSERT_EQ(probe->CountReceived(MessageType::SlotConnectionChanged), 1u);
    EXPECT_EQ(probe->received.back().slot, &list);
    EXPECT_EQ(probe->received.back().sender, a.get());
}

// Room made for the connections to come is taken at once, and made twofold at least: a list
// made room for one connection at a time moves its entries no more often than one that grows.
TEST(Slot, RoomInAListGrowsAtLeastTwofold) {
    auto owner = ProbeNode::Make("owner");
    Slot& list = owner->AddSlot("list", kInputSlot | SlotFlags::Multi);
    list.Reserve(100);
    EXPECT_GE(list.GetNodes().capacity(), 100u);
    std::vector<std::shared_ptr<FloatToFloatNode>> nodes(1000);
    size_t moves = 0;
    const NodePtr* entries = list.GetNodes().data();
    for (auto& node : nodes) {
        node = std::make_shared<FloatToFloatNode>();
        list.Reserve(1);
        ASSERT_TRUE(list.Connect(node));
        moves += list.GetNodes().data() != entries ? 1 : 0;
        entries = list.GetNodes().data();
    }
    EXPECT_EQ(list.GetCount(), 1000u);
    EXPECT_LE(moves, 4u);  // 100 -> 200 -> 400 -> 800 -> 1600
    Slot& single = owner->AddSlot("single");
    single.Reserve(10);  // nothing to make room in
    EXPECT_EQ(single.GetCount(), 0u);
}

// A change that is not sent is still a change of a slot: it opens a generation, after which news
// that a node passed on before travels the whole way again.
TEST(Node, AChangeNotSentStillOpensAGeneration) {
    auto graph = std::make_shared<Graph>();
    auto node = std::make_shared<FloatToFloatNode>();
    const uint64_t generation = MessageQueue::Get().Generation();
    ASSERT_TRUE(graph->Nodes().Connect(node));
    EXPECT_GT(MessageQueue::Get().Generation(), generation);
}

}  // namespace
