/*
 * Builds small graphs of probes by connecting nodes to slots and checks the walks over them:
 * evaluating, listing, letting go of dependants and cutting cycles. Probes given the shared list
 * append their names to it as they operate, so order and number of operations can be compared with
 * a list of names; the listing tests compare the returned nodes instead. Slots own what they hold,
 * so a test that closes a cycle has to see it opened again before it ends, or the nodes on it are
 * never freed.
 */
#include "graph/Evaluate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ProbeNode.h"

namespace {

// The probes hold a pointer to this list, not a copy. It belongs to the fixture and so outlives
// the nodes a test body makes.
struct EvaluateFixture : testing::Test {
    std::vector<std::string> operations;

    std::shared_ptr<ProbeNode> Make(const std::string& name) {
        return ProbeNode::Make(name, &operations);
    }
};

//        top
//       /   |
//   left     right
//       |   /
//       bottom
TEST_F(EvaluateFixture, OperatesDependenciesFirstAndEachNodeOnce) {
    auto bottom = Make("bottom");
    auto left = Make("left");
    auto right = Make("right");
    auto top = Make("top");
    left->AddSlot("in").Connect(bottom);
    right->AddSlot("in").Connect(bottom);
    Slot& inputs = top->AddSlot("in", kInputSlot | SlotFlags::Multi);
    inputs.Connect(left);
    inputs.Connect(right);

    Evaluate(top);
    // The walk goes down through left first, as it was connected first, and so reaches bottom
    // before anything operates. When right comes to the same bottom it is already clean and is not
    // run again.
    EXPECT_EQ(operations, (std::vector<std::string>{"bottom", "left", "right", "top"}));
    EXPECT_TRUE(top->IsClean() && bottom->IsClean());

    operations.clear();
    Evaluate(top);
    EXPECT_TRUE(operations.empty());  // clean: nothing to do

    right->PostMessage(MessageType::ValueChanged, nullptr, nullptr);  // invalidates right and top
    Evaluate(top);
    // Left and bottom heard nothing and stay clean, so the second round leaves them out although
    // top still holds left.
    EXPECT_EQ(operations, (std::vector<std::string>{"right", "top"}));
}

TEST_F(EvaluateFixture, CleanNodeIgnoresAnInputChangedWithoutAMessage) {
    auto input = Make("input");
    auto node = Make("node");
    node->AddSlot("in").Connect(input);
    Evaluate(node);
    operations.clear();
    // With this off, the input takes the message without falling out of date or telling its
    // dependants. Node therefore never learns of the change, and Evaluate goes by what nodes were
    // told, not by comparing values.
    input->reactsToChanges = false;
    input->PostMessage(MessageType::ValueChanged, nullptr, nullptr);  // input stays clean
    Evaluate(node);
    EXPECT_TRUE(operations.empty());
}

TEST_F(EvaluateFixture, NodeWithAnEmptiedSingleDependencyIsNotReady) {
    auto input = Make("input");
    auto node = Make("node");
    Slot& slot = node->AddSlot("in");
    EXPECT_TRUE(node->IsReady());  // never told: stays ready
    slot.Connect(input);
    slot.Disconnect(input);
    // Losing its one input makes the node not ready, and Evaluate then passes it over. It stays
    // out of date, so the work is still due once something is connected again.
    EXPECT_FALSE(node->IsReady());
    Evaluate(node);
    EXPECT_TRUE(operations.empty());
    EXPECT_FALSE(node->IsClean());
    slot.Connect(input);
    EXPECT_TRUE(node->IsReady());
}

TEST_F(EvaluateFixture, SkipsMultiEntriesThatResolveToNothing) {
    auto target = Make("target");
    auto empty = std::make_shared<StandInNode>();
    auto standIn = std::make_shared<StandInNode>();
    standIn->target = target;
    auto node = Make("node");
    Slot& inputs = node->AddSlot("in", kInputSlot | SlotFlags::Multi);
    inputs.Connect(empty);
    inputs.Connect(standIn);
    Evaluate(node);
    EXPECT_EQ(operations, (std::vector<std::string>{"target", "node"}));
}

//   a --> b --> a      (each holds the next in a dependency slot)
TEST_F(EvaluateFixture, ReportsAndSkipsADependencyCycle) {
    auto a = Make("a");
    auto b = Make("b");
    Slot& aInput = a->AddSlot("in");
    Slot& bInput = b->AddSlot("in");
    aInput.Connect(b);
    // Captures from before the cycle is closed, so a complaint from the message wave would show up
    // as well as the one from Evaluate.
    LogCapture log;
    bInput.Connect(a);
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();  // the news went round once and ended
    Evaluate(a);
    // Starting at a, the walk enters b and finds a again, still unfinished. That step back is
    // reported and skipped, so b operates without waiting for a, and a follows.
    EXPECT_EQ(operations, (std::vector<std::string>{"b", "a"}));
    ASSERT_EQ(log.Lines().size(), 1u) << log.Dump();
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].utf8.find("\"a\""), std::string::npos) << log.Dump();
    aInput.DisconnectAll(false);  // break the cycle so both can be freed
}

TEST_F(EvaluateFixture, ReportsANodeThatDependsOnItself) {
    // Made without a name, so the report has to call it an unnamed node.
    auto node = std::make_shared<ProbeNode>(&operations);
    Slot& input = node->AddSlot("in");
    input.Connect(node);
    LogCapture log;
    node->received.clear();
    node->PostMessage(MessageType::ValueChanged, nullptr, nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();
    EXPECT_EQ(node->CountReceived(MessageType::ValueChanged), 2u);  // posted, then from itself
    Evaluate(node);
    EXPECT_EQ(node->operateCount, 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "unnamed node"), 1u) << log.Dump();
    input.DisconnectAll(false);
}

// node[i] holds node[i - 1]; built and torn down without recursion per node.
struct Chain {
    std::vector<std::shared_ptr<ProbeNode>> nodes;

    Chain(size_t length, std::vector<std::string>* operations) {
        nodes.reserve(length);
        for (size_t i = 0; i < length; ++i) {
            auto node = std::make_shared<ProbeNode>(operations);
            // Messages leave these nodes unmoved. They start out of date, so Evaluate still runs
            // each of them once.
            node->reactsToChanges = false;
            Slot& input = node->AddSlot("in");
            if (i > 0) {
                input.Connect(nodes.back());
            }
            nodes.push_back(node);
        }
    }
};

TEST(EvaluateDepth, LongChainsEvaluateListAndDieWithoutOverflow) {
    // Long enough that one nested call per node would be likely to exhaust the stack, in
    // evaluating and listing as well as in destroying.
    constexpr size_t kLength = 100000;
    Chain chain(kLength, nullptr);
    // A weak reference, so that watching the first node does not keep it alive.
    std::weak_ptr<ProbeNode> first = chain.nodes.front();
    Evaluate(chain.nodes.back());
    for (const auto& node : chain.nodes) {
        // Stops at the first failure, where EXPECT_EQ could print up to 100000 of them.
        ASSERT_EQ(node->operateCount, 1);
    }

    std::vector<NodePtr> listed;
    CollectNodes(chain.nodes.back(), listed, true);
    ASSERT_EQ(listed.size(), kLength);
    EXPECT_EQ(listed.front(), chain.nodes.front());
    EXPECT_EQ(listed.back(), chain.nodes.back());
    // The list owns a reference to each node, so the chain could not die while it is filled.
    listed.clear();

    // Only the last node keeps the chain alive: releasing it destroys all of them.
    NodePtr last = chain.nodes.back();
    chain.nodes.clear();
    last.reset();
    EXPECT_TRUE(first.expired());
}

TEST_F(EvaluateFixture, EvaluationOrderFollowsSlotOrderOnAChain) {
    Chain chain(5, &operations);
    for (size_t i = 0; i < chain.nodes.size(); ++i) {
        // Names given after the chain is built still show, because a probe records its name when
        // it operates.
        chain.nodes[i]->SetName(std::to_string(i));
    }
    Evaluate(chain.nodes.back());
    EXPECT_EQ(operations, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

//   document --listed multi--> graph --listed multi--> x, y
//   y --single listed--> x ; y has a float value slot left on its default
//   document --not listed--> hidden
TEST(CollectNodes, ListsEachNodeOnceDependenciesFirstAndSkipsDefaults) {
    auto document = ProbeNode::Make("document");
    auto graph = ProbeNode::Make("graph");
    auto x = ProbeNode::Make("x");
    auto y = ProbeNode::Make("y");
    auto hidden = ProbeNode::Make("hidden");
    document->AddSlot("graphs", kInputSlot | SlotFlags::Multi).Connect(graph);
    // A dependency, but without the flag that lists it, so the two walks below differ in this slot
    // alone.
    document->AddSlot("hidden", SlotFlags::Dependency | SlotFlags::Named).Connect(hidden);
    Slot& nodes = graph->AddSlot("nodes", kInputSlot | SlotFlags::Multi);
    nodes.Connect(x);
    nodes.Connect(y);
    y->AddSlot("x").Connect(x);
    y->AddValueSlot<ValueType::Float>("value");

    std::vector<NodePtr> listed;
    CollectNodes(document, listed, true);
    // x is held by both graph and y but appears once, before either. The node behind y's
    // unconnected value slot is a default and is left out.
    EXPECT_EQ(listed, (std::vector<NodePtr>{x, y, graph, document}));

    std::vector<NodePtr> dependencies;
    CollectNodes(document, dependencies, false);
    // With false the walk goes by dependency slots, so hidden now appears, after graph because its
    // slot was added later.
    EXPECT_EQ(dependencies, (std::vector<NodePtr>{x, y, graph, hidden, document}));
}

TEST(CollectNodes, FollowsMultiEntriesUnresolved) {
    auto target = ProbeNode::Make("target");
    auto standIn = std::make_shared<StandInNode>();
    standIn->target = target;
    auto node = ProbeNode::Make("node");
    node->AddSlot("in", kInputSlot | SlotFlags::Multi).Connect(standIn);
    std::vector<NodePtr> listed;
    CollectNodes(node, listed, true);
    EXPECT_EQ(listed, (std::vector<NodePtr>{standIn, node}));
}

TEST(DisconnectDependants, EverySlotLetsGoAndValueSlotsReturnToTheirDefault) {
    auto value = std::make_shared<StaticValueNode<ValueType::Float>>();
    value->SetValue(3.0f);
    auto single = ProbeNode::Make("single");
    auto multi = ProbeNode::Make("multi");
    auto valued = ProbeNode::Make("valued");
    Slot& singleSlot = single->AddSlot("in");
    Slot& multiSlot = multi->AddSlot("in", kInputSlot | SlotFlags::Multi);
    auto& valueSlot = valued->AddValueSlot<ValueType::Float>("in");
    singleSlot.Connect(value);
    multiSlot.Connect(value);
    valueSlot.Connect(value);
    // Clears the news of connecting, so the count below covers the disconnection alone.
    valued->received.clear();

    value->DisconnectDependants();
    EXPECT_TRUE(value->GetDependants().empty());
    EXPECT_EQ(singleSlot.GetDirectNode(), nullptr);
    EXPECT_EQ(multiSlot.GetCount(), 0u);
    EXPECT_TRUE(valueSlot.IsDefault());
    EXPECT_EQ(*valueSlot.Get(), 0.0f);
    // Falling back to the default counts as one change of connection, not as one for the loss and
    // another for the default. The assertion also guards the index on the next line.
    ASSERT_EQ(valued->CountReceived(MessageType::SlotConnectionChanged), 1u);
    EXPECT_EQ(valued->received[0].slot, &valueSlot);
}

}  // namespace

namespace {

// "x ──> y" below: a slot of y holds x.
//
//   p <──> q ──> r        u <──> w (slots in no list)        s ──> s
TEST(BreakCycles, CutsTheConnectionsOnCyclesOnlyAndSilently) {
    auto p = ProbeNode::Make("p");
    auto q = ProbeNode::Make("q");
    auto r = ProbeNode::Make("r");
    Slot& pIn = p->AddSlot("in");
    Slot& qIn = q->AddSlot("in", kInputSlot | SlotFlags::Multi);
    Slot& rIn = r->AddSlot("in");
    pIn.Connect(q);
    qIn.Connect(p);
    rIn.Connect(q);
    auto u = ProbeNode::Make("u");
    auto w = ProbeNode::Make("w");
    // Neither a dependency nor listed, so the other walks would miss it. It still owns what it
    // holds, and a cycle through it would keep both nodes alive.
    Slot& uHidden = u->AddSlot("hidden", SlotFlags::None);
    Slot& wHidden = w->AddSlot("hidden", SlotFlags::None);
    uHidden.Connect(w);
    wHidden.Connect(u);
    auto s = ProbeNode::Make("s");
    Slot& sIn = s->AddValueSlot<ValueType::Float>("in");
    s->AddSlot("self").Connect(s);
    sIn.Connect(std::make_shared<StaticValueNode<ValueType::Float>>());
    for (auto* node : {p.get(), q.get(), r.get(), u.get(), w.get(), s.get()}) {
        node->received.clear();
    }

    // p and w are not given; they are reached through q and u. r holds q but nothing on the cycle
    // holds r, so its connection stays.
    BreakCycles({q, u, s});
    EXPECT_EQ(pIn.GetDirectNode(), nullptr);
    EXPECT_EQ(qIn.GetCount(), 0u);
    EXPECT_EQ(rIn.GetDirectNode(), q);  // off the cycle: kept
    EXPECT_EQ(uHidden.GetDirectNode(), nullptr);
    EXPECT_EQ(wHidden.GetDirectNode(), nullptr);
    EXPECT_EQ(s->FindSlot("self")->GetDirectNode(), nullptr);
    EXPECT_FALSE(sIn.IsDefault());  // holds a node that is on no cycle
    // No node may have heard of a cut, not even one whose own slot was emptied.
    for (auto* node : {p.get(), q.get(), r.get(), u.get(), w.get(), s.get()}) {
        EXPECT_TRUE(node->received.empty()) << node->GetName();
    }
}

//   keeper ──> … ; k <──> l ──> keeper (keeper holds l, which is on a cycle with k)
//   m <──> n, held by nothing
TEST(BreakCycles, LeavesWhatTheSparedNodeHoldsWhole) {
    auto keeper = ProbeNode::Make("keeper");
    auto k = ProbeNode::Make("k");
    auto l = ProbeNode::Make("l");
    auto m = ProbeNode::Make("m");
    auto n = ProbeNode::Make("n");
    Slot& kIn = k->AddSlot("in");
    Slot& lIn = l->AddSlot("in");
    Slot& mIn = m->AddSlot("in");
    Slot& nIn = n->AddSlot("in");
    kIn.Connect(l);
    lIn.Connect(k);
    mIn.Connect(n);
    nIn.Connect(m);
    keeper->AddSlot("in").Connect(l);

    // The keeper is passed as the node to spare and holds l, which holds k, so that cycle stays
    // whole though k is given. Nothing ties m and n to the keeper, so theirs is cut.
    BreakCycles({k, m}, keeper.get());
    EXPECT_EQ(kIn.GetDirectNode(), l);
    EXPECT_EQ(lIn.GetDirectNode(), k);
    EXPECT_EQ(mIn.GetDirectNode(), nullptr);
    EXPECT_EQ(nIn.GetDirectNode(), nullptr);
    // With no node spared the same cycle is cut, which also lets k and l be freed.
    BreakCycles({k});
    EXPECT_EQ(kIn.GetDirectNode(), nullptr);
}

//   keeper ──> g ──> a <──> b        c <──> d, held by nothing
// Whatever the order of the nodes given, a and b are held by the keeper through g and stay.
TEST(BreakCycles, FindsWhatTheSparedNodeHoldsInAnyOrder) {
    struct Case {
        std::vector<std::string> order;
        // Where c is not given, as in the first two cases, nothing leads to its cycle with d and
        // it must stay whole.
        bool cutsUnheld;  // c is given: its cycle with d is cut
    };
    const Case cases[] = {
        {{"keeper", "g", "a", "b"}, false},  // each after a holder
        {{"a", "b", "g"}, false},            // holders after what they hold
        {{"g", "b", "a", "c"}, true},        // b before a, its only holder
        {{"c", "g", "a", "b"}, true},        // the unheld node first
        {{"g", "a", "c", "b"}, true},        // the unheld node among the held
    };
    for (const Case& test : cases) {
        // Made anew for each case, since a cut in one would change the graph the next one starts
        // from.
        std::map<std::string, std::shared_ptr<ProbeNode>> nodes;
        for (const char* name : {"keeper", "g", "a", "b", "c", "d"}) {
            nodes[name] = ProbeNode::Make(name);
        }
        nodes["keeper"]->AddSlot("in").Connect(nodes["g"]);
        nodes["g"]->AddSlot("in").Connect(nodes["a"]);
        Slot& aIn = nodes["a"]->AddSlot("in");
        Slot& bIn = nodes["b"]->AddSlot("in");
        Slot& cIn = nodes["c"]->AddSlot("in");
        aIn.Connect(nodes["b"]);
        bIn.Connect(nodes["a"]);
        cIn.Connect(nodes["d"]);
        nodes["d"]->AddSlot("in").Connect(nodes["c"]);
        std::vector<NodePtr> given;
        for (const std::string& name : test.order) {
            given.push_back(nodes[name]);
        }

        // The keeper is named as spared in each case, though just the first order also lists it
        // among the nodes given. What it holds must be found from the keeper, not from the order.
        BreakCycles(given, nodes["keeper"].get());
        const std::string label = ::testing::PrintToString(test.order);
        EXPECT_EQ(aIn.GetDirectNode(), nodes["b"]) << label;
        EXPECT_EQ(bIn.GetDirectNode(), nodes["a"]) << label;
        EXPECT_EQ(cIn.GetDirectNode() == nullptr, test.cutsUnheld) << label;
        BreakCycles({nodes["a"], nodes["c"]});  // the fixture's own cycles, so that it is freed
    }
}

}  // namespace
