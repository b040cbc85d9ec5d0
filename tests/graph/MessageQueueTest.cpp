#include "graph/MessageQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "LogCapture.h"
#include "ProbeNode.h"
#include "graph/Evaluate.h"
#include "graph/Graph.h"
#include "graph/ValueSlot.h"
#include "nodes/FloatToFloatNode.h"
#include "nodes/FloatsToVec3Node.h"

namespace {

// Handling messages of type 20 on `first` posts type 21 to `second`; the order of handling shows
// that posts made during a drain wait behind everything queued before them.
TEST(MessageQueue, PostsDuringHandlingWaitBehindEarlierMessages) {
    std::vector<std::string> order;
    auto first = ProbeNode::Make("first");
    auto second = ProbeNode::Make("second");
    auto record = [&order](const std::string& name) {
        return [&order, name](const NodeMessage& message) {
            order.push_back(name + ":" + std::to_string(static_cast<int>(message.type)));
        };
    };
    second->onMessage = record("second");
    first->onMessage = [&](const NodeMessage& message) {
        record("first")(message);
        if (message.type == static_cast<MessageType>(20)) {
            second->PostMessage(static_cast<MessageType>(21), nullptr, nullptr);
            first->PostMessage(static_cast<MessageType>(22), nullptr, nullptr);
        }
    };
    auto outer = ProbeNode::Make("outer");
    outer->onMessage = [&](const NodeMessage&) {
        first->PostMessage(static_cast<MessageType>(20), nullptr, nullptr);
        second->PostMessage(static_cast<MessageType>(23), nullptr, nullptr);
        EXPECT_TRUE(order.empty());  // nothing handled inside a running drain
    };
    outer->PostMessage(static_cast<MessageType>(30), nullptr, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"first:20", "second:23", "second:21", "first:22"}));
    EXPECT_FALSE(MessageQueue::Get().IsBusy());
    EXPECT_TRUE(MessageQueue::Get().IsEmpty());
}

TEST(MessageQueue, RefusesAnEqualWaitingMessageButQueuesItAgainOnceHandled) {
    auto node = ProbeNode::Make("node");
    auto other = ProbeNode::Make("other");
    auto driver = ProbeNode::Make("driver");
    const auto type = static_cast<MessageType>(40);
    driver->onMessage = [&](const NodeMessage&) {
        node->PostMessage(type, nullptr, nullptr);
        node->PostMessage(type, nullptr, nullptr);  // equal: refused
        node->PostMessage(type, nullptr, other);    // another sender: queued
    };
    driver->PostMessage(type, nullptr, nullptr);
    EXPECT_EQ(node->CountReceived(type), 2u);
    node->PostMessage(type, nullptr, nullptr);
    EXPECT_EQ(node->CountReceived(type), 3u);
}

// An operator records what reaches it, as a class of a test would add to one.
class RecordingOperator : public FloatToFloatNode {
public:
    void OnMessage(const NodeMessage& message) override {
        received.push_back(message.type);
        FloatToFloatNode::OnMessage(message);
    }
    size_t Count(MessageType type) const {
        return static_cast<size_t>(std::count(received.begin(), received.end(), type));
    }
    std::vector<MessageType> received;
};

// Operators hear value changes only to fall out of date. A class derived from one may hear more:
// news of a new connection upstream still reaches it through an operator.
//   source ──> X of op ──> X of recorder        (then other ──> X of op)
TEST(MessageQueue, AClassDerivedFromAnOperatorHearsUpstreamConnections) {
    auto source = std::make_shared<StaticValueNode<ValueType::Float>>();
    auto other = std::make_shared<StaticValueNode<ValueType::Float>>();
    auto op = std::make_shared<FloatToFloatNode>();
    auto recorder = std::make_shared<RecordingOperator>();
    op->X().Connect(source);
    recorder->X().Connect(op);
    recorder->received.clear();
    op->X().Connect(other);
    EXPECT_EQ(recorder->Count(MessageType::UpstreamConnectionChanged), 1u);
    EXPECT_EQ(recorder->Count(MessageType::ValueChanged), 1u);
}

// Operators out of date pass every new value on to a node below them that reacts to it, however
// often the value changes before anything is evaluated.
//   source ──> X of first ──> X of second ──> probe        source ──> X of side
TEST(MessageQueue, NewValuesCrossOperatorsOutOfDateToNodesThatReact) {
    auto source = std::make_shared<StaticValueNode<ValueType::Float>>();
    auto first = std::make_shared<FloatToFloatNode>();
    auto second = std::make_shared<FloatToFloatNode>();
    auto side = std::make_shared<FloatToFloatNode>();
    auto probe = ProbeNode::Make("probe");
    first->X().Connect(source);
    second->X().Connect(first);
    side->X().Connect(source);
    probe->AddSlot("in").Connect(second);
    probe->received.clear();
    for (int change = 1; change <= 3; ++change) {
        source->SetValue(static_cast<float>(change));
        EXPECT_EQ(probe->CountReceived(MessageType::ValueChanged), static_cast<size_t>(change));
        EXPECT_FALSE(second->IsClean());
    }
    EXPECT_EQ(*second->GetValue(), 3.0f);
    EXPECT_EQ(*side->GetValue(), 3.0f);
    source->SetValue(4.0f);  // after an evaluation, once more through both
    EXPECT_EQ(probe->CountReceived(MessageType::ValueChanged), 4u);
    EXPECT_EQ(*second->GetValue(), 4.0f);
}

// A change that reaches an operator along several paths is handled there once: the later
// deliveries find it out of date, or its first news still waiting in the queue. Nothing below
// reacts to a new value itself, so only evaluation shows the news arrived.
//   source ──> m ──> a ──> X of vec
//     │        └───> b ──> Y of vec      (a and b tell vec before vec handles a's news)
//     └──────────────────> Z of vec      (vec is out of date by then)
TEST(MessageQueue, AnOperatorHearsOfANewValueOncePerWave) {
    auto source = std::make_shared<StaticValueNode<ValueType::Float>>(1.0f);
    auto m = std::make_shared<FloatToFloatNode>();
    auto a = std::make_shared<FloatToFloatNode>();
    auto b = std::make_shared<FloatToFloatNode>();
    auto vec = std::make_shared<FloatsToVec3Node>();
    m->X().Connect(source);
    a->X().Connect(m);
    b->X().Connect(m);
    vec->X().Connect(a);
    vec->Y().Connect(b);
    vec->Z().Connect(source);
    for (float value : {2.0f, 3.0f}) {
        Evaluate(vec);
        const uint64_t before = MessageQueue::Get().HandledCount();
        source->SetValue(value);
        EXPECT_EQ(MessageQueue::Get().HandledCount() - before, 4u) << "m, a, b, vec once";
        EXPECT_FALSE(vec->IsClean());
        EXPECT_EQ(*vec->GetValue(), (Vec3{value, value, value}));
    }
    // A second change before anything is evaluated finds every operator out of date.
    source->SetValue(4.0f);
    const uint64_t before = MessageQueue::Get().HandledCount();
    source->SetValue(5.0f);
    EXPECT_EQ(MessageQueue::Get().HandledCount() - before, 0u);
    EXPECT_EQ(*vec->GetValue(), (Vec3{5.0f, 5.0f, 5.0f}));
}

// A node that connects a value slot and posts to itself while it is being constructed.
class EagerNode : public ProbeNode {
public:
    EagerNode() : slot(this, MakeSlotName("value"), kInputSlot) {
        PostMessage(static_cast<MessageType>(50), nullptr, nullptr);
    }
    ValueSlot<ValueType::Float> slot;
};

TEST(MessageQueue, DropsMessagesToNodesUnderConstructionOrDestruction) {
    auto node = std::make_shared<EagerNode>();
    EXPECT_TRUE(node->received.empty());
    EXPECT_TRUE(node->IsReady());

    struct DyingNode : Node {
        ~DyingNode() override { PostMessage(static_cast<MessageType>(51), nullptr, nullptr); }
    };
    auto dying = std::make_shared<DyingNode>();
    dying.reset();  // posting from the destructor must be dropped, not crash
    EXPECT_TRUE(MessageQueue::Get().IsEmpty());
}

TEST(MessageQueue, NotifyDependantsTellsEachHoldingSlotWithItsSlot) {
    auto source = ProbeNode::Make("source");
    auto a = ProbeNode::Make("a");
    auto b = ProbeNode::Make("b");
    Slot& first = a->AddSlot("x");
    Slot& second = a->AddSlot("y", kInputSlot | SlotFlags::Multi);
    Slot& third = b->AddSlot("z");
    first.Connect(source);
    second.Connect(source);
    third.Connect(source);
    a->received.clear();
    b->received.clear();

    source->NotifyDependants(MessageType::OutputChanged);
    ASSERT_EQ(a->received.size(), 2u);
    EXPECT_EQ(a->received[0].slot, &first);
    EXPECT_EQ(a->received[1].slot, &second);
    EXPECT_EQ(a->received[0].sender, source.get());
    ASSERT_EQ(b->received.size(), 1u);
    EXPECT_EQ(b->received[0].slot, &third);
}

TEST(MessageQueue, NotifyDependantsSkipsSlotsReleasedByAnEarlierDelivery) {
    auto source = ProbeNode::Make("source");
    auto first = ProbeNode::Make("first");
    auto second = ProbeNode::Make("second");
    first->AddSlot("input").Connect(source);
    second->AddSlot("input").Connect(source);
    const auto type = static_cast<MessageType>(60);
    first->onMessage = [&](const NodeMessage& message) {
        if (message.type == type) {
            second.reset();  // destroys the second dependant and its slot
        }
    };
    source->NotifyDependants(type);
    EXPECT_EQ(source->GetDependants().size(), 1u);
}

}  // namespace

// Within one generation a node passes each type on once: every node downstream of a change still
// hears of it, duplicates end where paths meet, and a wave that comes round a cycle ends.
namespace {

const auto kOther = static_cast<MessageType>(70);

//   source ──> X of op[0] ──> X of op[1] ──> … ──> X of op[n-1] ──> tail
//                    └────────────┴── all listed in graph ──────────────> observer
// As in a document, the graph hears of every change in the chain and passes it on.
struct ListedChain {
    std::shared_ptr<StaticValueNode<ValueType::Float>> source =
        std::make_shared<StaticValueNode<ValueType::Float>>();
    std::vector<std::shared_ptr<FloatToFloatNode>> ops;
    std::shared_ptr<Graph> graph = std::make_shared<Graph>();
    std::shared_ptr<ProbeNode> observer = ProbeNode::Make("observer");
    std::shared_ptr<ProbeNode> tail = ProbeNode::Make("tail");

    explicit ListedChain(size_t length) {
        for (size_t i = 0; i < length; ++i) {
            ops.push_back(std::make_shared<FloatToFloatNode>());
            graph->Nodes().Connect(ops.back());
        }
        observer->AddSlot("graph").Connect(graph);
        tail->AddSlot("in").Connect(ops.back());
    }

    // Link i feeds op[i] from op[i - 1], or from the source for i = 0.
    void Link(size_t i) { ops[i]->X().Connect(i == 0 ? NodePtr(source) : NodePtr(ops[i - 1])); }
};

struct ChainOrder {
    const char* what;
    size_t length;
    // The position in the order of building at which each link is made.
    size_t (*link)(size_t step, size_t length);
};

// Every connection is one drain; the longer the chain below a new link, the longer its wave.
const ChainOrder kChainOrders[] = {
    {"upstream_first", 10000, [](size_t step, size_t) { return step; }},
    // All links but the first in order, then the first: one wave crosses the whole chain.
    {"most_upstream_link_last", 10000,
     [](size_t step, size_t length) { return step + 1 < length ? step + 1 : 0; }},
    // Every link made above all those already made.
    {"downstream_first", 1000, [](size_t step, size_t length) { return length - 1 - step; }},
};

void PrintTo(const ChainOrder& order, std::ostream* out) {
    *out << order.what;
}

class MessageQueueChains : public testing::TestWithParam<ChainOrder> {};

TEST_P(MessageQueueChains, LoseNoNewsAndReportNothing) {
    const ChainOrder& order = GetParam();
    ListedChain chain(order.length);
    std::set<size_t> unmade;
    for (size_t i = 0; i < order.length; ++i) {
        unmade.insert(i);
    }
    LogCapture log;
    for (size_t step = 0; step < order.length; ++step) {
        const size_t link = order.link(step, order.length);
        chain.observer->received.clear();
        chain.tail->received.clear();
        chain.Link(link);
        unmade.erase(link);
        // The news of each connection reaches the graph's observer once, and the end of the chain
        // once when the chain below the link is complete.
        const bool complete = unmade.upper_bound(link) == unmade.end();
        ASSERT_EQ(chain.tail->CountReceived(MessageType::UpstreamConnectionChanged),
                  complete ? 1u : 0u)
            << link;
        ASSERT_EQ(chain.tail->CountReceived(MessageType::ValueChanged), complete ? 1u : 0u) << link;
        ASSERT_EQ(chain.observer->CountReceived(MessageType::UpstreamConnectionChanged), 1u)
            << link;
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();

    // A new value at the top crosses all of it.
    chain.source->SetValue(4.5f);
    EXPECT_EQ(*chain.ops.back()->GetValue(), 4.5f);
    chain.tail->received.clear();
    chain.source->SetValue(-2.0f);
    EXPECT_EQ(chain.tail->CountReceived(MessageType::ValueChanged), 1u);
    EXPECT_EQ(*chain.ops.back()->GetValue(), -2.0f);
}

INSTANTIATE_TEST_SUITE_P(MessageQueue, MessageQueueChains, testing::ValuesIn(kChainOrders),
                         [](const testing::TestParamInfo<ChainOrder>& info) {
                             return std::string(info.param.what);
                         });

//   source ──> leaf[0..9999] ──> sink (one multi slot) ──> reader
TEST(MessageQueueGenerations, AFanOutAndInPassesEachChangeOnOnce) {
    constexpr size_t kWidth = 10000;
    auto source = ProbeNode::Make("source");
    auto sink = ProbeNode::Make("sink");
    auto reader = ProbeNode::Make("reader");
    Slot& gathered = sink->AddSlot("in", kInputSlot | SlotFlags::Multi);
    reader->AddSlot("in").Connect(sink);
    std::vector<std::shared_ptr<ProbeNode>> leaves;
    for (size_t i = 0; i < kWidth; ++i) {
        leaves.push_back(std::make_shared<ProbeNode>());
        leaves.back()->AddSlot("in").Connect(source);
        gathered.Connect(leaves.back());
    }
    LogCapture log;
    for (int change = 0; change < 3; ++change) {
        sink->received.clear();
        reader->received.clear();
        source->PostMessage(MessageType::ValueChanged, nullptr, nullptr);  // passed on at once
        EXPECT_EQ(sink->CountReceived(MessageType::ValueChanged), kWidth);
        EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();
}

//   top ─┬─> l0 ─┬─> j0 ─┬─> l1 ─┬─> j1 ─ … ─> j39 ──> reader
//        └─> r0 ─┘       └─> r1 ─┘
// 2^40 paths lead from top to the reader; the news takes each edge once.
TEST(MessageQueueGenerations, StackedDiamondsCarryEachChangeOverEachEdgeOnce) {
    constexpr int kLevels = 40;
    std::vector<std::shared_ptr<ProbeNode>> all;
    auto top = ProbeNode::Make("top");
    all.push_back(top);
    std::shared_ptr<ProbeNode> join = top;
    for (int level = 0; level < kLevels; ++level) {
        auto left = std::make_shared<ProbeNode>();
        auto right = std::make_shared<ProbeNode>();
        auto next = std::make_shared<ProbeNode>();
        left->AddSlot("in").Connect(join);
        right->AddSlot("in").Connect(join);
        Slot& both = next->AddSlot("in", kInputSlot | SlotFlags::Multi);
        both.Connect(left);
        both.Connect(right);
        all.insert(all.end(), {left, right, next});
        join = next;
    }
    auto reader = ProbeNode::Make("reader");
    reader->AddSlot("in").Connect(join);
    for (auto& node : all) {
        node->received.clear();
    }
    reader->received.clear();

    top->PostMessage(MessageType::ValueChanged, nullptr, nullptr);  // passed on at once
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);
    for (size_t i = 1; i < all.size(); ++i) {
        // Every node hears once over each of its inputs: one for the sides, two for the joins.
        EXPECT_EQ(all[i]->CountReceived(MessageType::ValueChanged), i % 3 == 0 ? 2u : 1u) << i;
    }
}

struct Cycle {
    const char* what;
    size_t length;
};

//   node[0] ──> node[1] ──> … ──> node[n-1] ──┐   (node[0] holds node[n-1])
//      ^──────────────────────────────────────┘
void PrintTo(const Cycle& cycle, std::ostream* out) {
    *out << cycle.what;
}

class MessageQueueCycles : public testing::TestWithParam<Cycle> {};

TEST_P(MessageQueueCycles, EndQuietlyAfterEachNodeHeardOnce) {
    const size_t length = GetParam().length;
    std::vector<std::shared_ptr<ProbeNode>> nodes;
    std::vector<Slot*> inputs;
    for (size_t i = 0; i < length; ++i) {
        nodes.push_back(std::make_shared<ProbeNode>());
        inputs.push_back(&nodes.back()->AddSlot("in"));
    }
    for (size_t i = 1; i < length; ++i) {
        inputs[i]->Connect(nodes[i - 1]);
    }
    auto reader = ProbeNode::Make("reader");
    reader->AddSlot("in").Connect(nodes.back());
    LogCapture log;
    for (auto& node : nodes) {
        node->received.clear();
    }
    inputs[0]->Connect(nodes.back());  // closes the cycle
    for (size_t i = 0; i < length; ++i) {
        // Over its one input each node hears of the new connection once, as a connection and
        // as a value.
        // node[0] also hears its own (the generic handling of its new connection).
        EXPECT_EQ(nodes[i]->CountReceived(MessageType::UpstreamConnectionChanged), i == 0 ? 2u : 1u)
            << i;
        EXPECT_EQ(nodes[i]->CountReceived(MessageType::ValueChanged), 1u) << i;
    }
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);

    // A later change goes round once more, then ends.
    reader->received.clear();
    nodes[length / 2]->received.clear();
    nodes[length / 2]->PostMessage(MessageType::ValueChanged, nullptr, nullptr);
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);
    EXPECT_EQ(nodes[length / 2]->CountReceived(MessageType::ValueChanged), 2u);  // sent, returned
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();
    EXPECT_TRUE(MessageQueue::Get().IsEmpty());
    EXPECT_FALSE(MessageQueue::Get().IsBusy());
    inputs[0]->DisconnectAll(false);
    for (auto& node : nodes) {
        node->received.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(MessageQueue, MessageQueueCycles,
                         testing::Values(Cycle{"itself", 1}, Cycle{"pair", 2}, Cycle{"triangle", 3},
                                         Cycle{"ring", 10000}),
                         [](const testing::TestParamInfo<Cycle>& info) {
                             return std::string(info.param.what);
                         });

// News a node announces of its own, and every new connection, opens a generation: a second
// change within one drain crosses the nodes that already passed the first one on.
//
//   trigger ·· (handles kOther: changes first, posts kOther again, then changes second)
//   first [Float] ──> a ──> b ──> reader      second [Float] ──> b
TEST(MessageQueueGenerations, ASecondChangeInTheSameDrainTravelsAgain) {
    auto first = ProbeNode::Make("first");
    auto second = ProbeNode::Make("second");
    auto a = ProbeNode::Make("a");
    auto b = ProbeNode::Make("b");
    auto reader = ProbeNode::Make("reader");
    a->AddSlot("in").Connect(first);
    Slot& bInputs = b->AddSlot("in", kInputSlot | SlotFlags::Multi);
    bInputs.Connect(a);
    bInputs.Connect(second);
    reader->AddSlot("in").Connect(b);
    auto trigger = ProbeNode::Make("trigger");
    int steps = 0;
    std::vector<size_t> heard;  // what the reader had heard at each step
    trigger->onMessage = [&](const NodeMessage& message) {
        if (message.type != kOther) {
            return;
        }
        heard.push_back(reader->CountReceived(MessageType::ValueChanged));
        if (steps == 0) {
            first->NotifyDependants(MessageType::ValueChanged);
        } else if (steps == 5) {
            second->NotifyDependants(MessageType::ValueChanged);
        }
        if (++steps < 10) {
            trigger->PostMessage(kOther, nullptr, nullptr);  // handled after what is queued
        }
    };
    reader->received.clear();
    trigger->PostMessage(kOther, nullptr, nullptr);
    ASSERT_EQ(heard.size(), 10u);
    EXPECT_EQ(heard[5], 1u);  // the first change had arrived before the second was made
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 2u);
}

}  // namespace
