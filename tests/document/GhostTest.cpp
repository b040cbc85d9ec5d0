#include "document/Ghost.h"

#include <gtest/gtest.h>

#include "NodeFactory.h"

#include "LogCapture.h"
#include "ProbeNode.h"
#include "document/JSONDeserializer.h"
#include "graph/GlobalTimeNode.h"
#include "graph/Graph.h"
#include "graph/MessageQueue.h"
#include "graph/NodeRegistry.h"
#include "graph/TypedSlot.h"
#include "graph/ValueSlot.h"
#include "nodes/FloatSplineNode.h"
#include "nodes/FloatToFloatNode.h"
#include "nodes/MaddNode.h"

namespace {

std::shared_ptr<Ghost> MakeGhostOf(const NodePtr& referenced) {
    auto ghost = std::make_shared<Ghost>();
    ghost->Original().Connect(referenced);
    return ghost;
}

template <class T>
std::shared_ptr<T> ResolvedAs(const NodePtr& node) {
    return std::dynamic_pointer_cast<T>(node->Resolve());
}

float ValueOf(const NodePtr& node) {
    auto value = std::dynamic_pointer_cast<ValueNode<ValueType::Float>>(node->Resolve());
    return value ? *value->GetValue() : -12345.0f;
}

TEST(Ghost, UnconnectedGhostResolvesToNothing) {
    auto ghost = std::make_shared<Ghost>();
    EXPECT_TRUE(ghost->IsGhost());
    EXPECT_EQ(ghost->Resolve(), nullptr);
    EXPECT_EQ(ghost->FindSlot("Original"), &ghost->Original());
    EXPECT_EQ(ghost->GetListedSlots().ToVector(), (std::vector<Slot*>{&ghost->Original()}));
    EXPECT_TRUE(ghost->GetDependencySlots().empty());
    EXPECT_EQ(GetRegistry().FindByType(*ghost), nullptr);
}

TEST(Ghost, WithoutExposedSlotsItIsTheReferencedNode) {
    auto madd = std::make_shared<MaddNode>();
    madd->B().Connect(MakeFloat(4.0f));
    auto ghost = MakeGhostOf(madd);
    EXPECT_EQ(ghost->Resolve(), madd);
    EXPECT_EQ(ghost->GetListedSlots().size(), 1u);
    // Slots holding the ghost read the node behind it.
    TypedSlot<MaddNode> typed(ghost.get(), MakeSlotName("probe"), SlotFlags::None);
    EXPECT_TRUE(typed.Accepts(ghost));
}

//   D [Float] ──> B of A [MAdd, slot "A" exposed] ──> X of B [F→F] ──> X of C [F→F] <── ghost
struct ChainFixture : testing::Test {
    std::shared_ptr<FloatNode> d = MakeFloat(10.0f);
    std::shared_ptr<MaddNode> a = std::make_shared<MaddNode>();
    std::shared_ptr<FloatToFloatNode> b = std::make_shared<FloatToFloatNode>();
    std::shared_ptr<FloatToFloatNode> c = std::make_shared<FloatToFloatNode>();

    void SetUp() override {
        a->A().GetDefault()->SetValue(2.0f);
        a->B().Connect(d);
        a->A().SetGhost(true);
        b->X().Connect(a);
        c->X().Connect(b);
    }
};

TEST_F(ChainFixture, CopiesThePathToTheExposedSlotAndSharesTheRest) {
    std::vector<NodePtr> toCopy;
    Ghost::CollectNodesToCopy(c, toCopy);
    EXPECT_EQ(toCopy, (std::vector<NodePtr>{a, b, c}));

    auto ghost = MakeGhostOf(c);
    auto copyOfC = ResolvedAs<FloatToFloatNode>(ghost);
    ASSERT_NE(copyOfC, nullptr);
    EXPECT_NE(copyOfC, c);
    auto copyOfB = std::dynamic_pointer_cast<FloatToFloatNode>(copyOfC->X().GetDirectNode());
    ASSERT_NE(copyOfB, nullptr);
    EXPECT_NE(copyOfB, b);
    auto copyOfA = std::dynamic_pointer_cast<MaddNode>(copyOfB->X().GetDirectNode());
    ASSERT_NE(copyOfA, nullptr);
    EXPECT_NE(copyOfA, a);
    EXPECT_EQ(copyOfA->B().GetDirectNode(), d);                       // shared, not copied
    EXPECT_EQ(copyOfA->C().GetDirectNode(), a->C().GetDirectNode());  // a shared default

    // The ghost shows the copy's exposed slot, which starts at its own default.
    Slot* exposed = ghost->FindSlot("A");
    ASSERT_EQ(exposed, &copyOfA->A());
    EXPECT_EQ(ghost->GetDependencySlots().ToVector(), (std::vector<Slot*>{exposed}));
    EXPECT_TRUE(copyOfA->A().IsDefault());
    EXPECT_EQ(*copyOfA->A().Get(), 1.0f);

    copyOfA->A().GetDefault()->SetValue(3.0f);
    EXPECT_EQ(ValueOf(ghost), 30.0f);
    EXPECT_EQ(ValueOf(c), 20.0f);  // the original is untouched
}

TEST_F(ChainFixture, ConnectedExposedSlotStartsAtItsOwnDefaultInTheCopy) {
    a->A().Connect(MakeFloat(5.0f));
    auto ghost = MakeGhostOf(c);
    Slot* exposed = ghost->FindSlot("A");
    ASSERT_NE(exposed, nullptr);
    EXPECT_TRUE(exposed->IsDefault());
    EXPECT_EQ(ValueOf(ghost), 10.0f);  // 1 × 10 + 0
    EXPECT_EQ(ValueOf(c), 50.0f);
}

TEST_F(ChainFixture, FlagSetAfterTheBuildRebuildsAndKeepsCopies) {
    auto ghost = MakeGhostOf(c);
    auto copyOfC = ghost->Resolve();
    Slot* exposedA = ghost->FindSlot("A");
    ASSERT_NE(exposedA, nullptr);
    auto fed = MakeFloat(7.0f);
    exposedA->Connect(fed);
    auto user = ProbeNode::Make("user");
    user->AddSlot("in").Connect(ghost);
    user->received.clear();

    a->C().SetGhost(true);  // upstream of the referenced node: the ghost rebuilds

    EXPECT_EQ(ghost->Resolve(), copyOfC);  // kept
    EXPECT_EQ(ghost->FindSlot("A"), exposedA);
    EXPECT_EQ(exposedA->GetDirectNode(), fed);  // what was set on it survives
    Slot* exposedC = ghost->FindSlot("C");
    ASSERT_NE(exposedC, nullptr);
    EXPECT_TRUE(exposedC->IsDefault());  // back on its own default, no longer sharing a's
    EXPECT_NE(exposedC->GetDirectNode(), a->C().GetDirectNode());
    EXPECT_EQ(ghost->GetDependencySlots().size(), 2u);
    EXPECT_GE(user->CountReceived(MessageType::UpstreamGhostChanged), 1u);

    // Clearing the flag again shares a's default once more.
    a->C().SetGhost(false);
    EXPECT_EQ(ghost->FindSlot("C"), nullptr);
    EXPECT_EQ(ResolvedAs<FloatToFloatNode>(ghost), copyOfC);
}

TEST_F(ChainFixture, NewConnectionUpstreamRebuilds) {
    auto ghost = MakeGhostOf(c);
    a->A().SetGhost(false);
    EXPECT_EQ(ghost->Resolve(), c);  // nothing exposed any more: the node itself
    EXPECT_EQ(ghost->FindSlot("A"), nullptr);
    a->B().SetGhost(true);
    ASSERT_NE(ghost->FindSlot("B"), nullptr);
    EXPECT_NE(ghost->Resolve(), c);
}

TEST_F(ChainFixture, ReleasingTheGhostReleasesItsCopies) {
    auto ghost = MakeGhostOf(c);
    std::weak_ptr<Node> copy = ghost->Resolve();
    ASSERT_FALSE(copy.expired());
    ghost.reset();
    EXPECT_TRUE(copy.expired());
    EXPECT_EQ(d->GetDependants().size(), 1u);  // only a's slot holds it again
}

//   P [MAdd, "A" exposed] ──> X of Q [F→F] ──> B of P  (a cycle)
TEST(Ghost, CycleUpstreamEndsTheSearch) {
    LogCapture log;
    auto p = std::make_shared<MaddNode>();
    auto q = std::make_shared<FloatToFloatNode>();
    p->A().SetGhost(true);
    q->X().Connect(p);
    p->B().Connect(q);
    std::vector<NodePtr> toCopy;
    Ghost::CollectNodesToCopy(p, toCopy);
    EXPECT_EQ(toCopy, (std::vector<NodePtr>{p}));
    auto ghost = MakeGhostOf(p);
    auto copy = ResolvedAs<MaddNode>(ghost);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->B().GetDirectNode(), q);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();  // the news went round and ended
    p->B().Connect(nullptr);  // break the cycle so that the nodes can go
}

//   P [MAdd, "A" exposed, "B" fed by P itself]
TEST(Ghost, CopiesOfACycleAreFreedWhenLetGo) {
    LogCapture log;
    auto p = std::make_shared<MaddNode>();
    p->A().SetGhost(true);
    p->B().Connect(p);
    auto ghost = MakeGhostOf(p);
    auto copy = ResolvedAs<MaddNode>(ghost);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->B().GetDirectNode(), copy);  // the copies repeat the cycle
    std::weak_ptr<Node> dropped = copy;
    copy.reset();

    p->A().SetGhost(false);  // nothing exposed: the copy is let go
    EXPECT_EQ(ghost->Resolve(), p);
    EXPECT_TRUE(dropped.expired());

    p->A().SetGhost(true);
    std::weak_ptr<Node> current = ghost->Resolve();
    ASSERT_NE(current.lock(), p);
    ghost.reset();
    EXPECT_TRUE(current.expired());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
    p->B().Connect(nullptr);
}

TEST(Ghost, LongUpstreamChainDoesNotDeepenTheStack) {
    constexpr int kLength = 100000;
    std::vector<std::shared_ptr<FloatToFloatNode>> chain;
    chain.reserve(kLength);
    for (int i = 0; i < kLength; ++i) {
        chain.push_back(std::make_shared<FloatToFloatNode>());
        if (i == 0) {
            chain[0]->X().SetGhost(true);
        } else {
            chain[i]->X().Connect(chain[i - 1]);
        }
    }
    std::vector<NodePtr> toCopy;
    Ghost::CollectNodesToCopy(chain.back(), toCopy);
    ASSERT_EQ(toCopy.size(), static_cast<size_t>(kLength));
    EXPECT_EQ(toCopy.front(), chain.front());
    EXPECT_EQ(toCopy.back(), chain.back());
}

//   E [MAdd, "A" exposed] ──> A of copy of M  (ghost G1 of M [MAdd, "A" exposed])
//   G1 ──> X of C [F→F] <── ghost G2
TEST(Ghost, SearchThroughAnotherGhostUsesThatGhostItself) {
    LogCapture log;
    auto e = std::make_shared<MaddNode>();
    e->A().SetGhost(true);
    e->B().GetDefault()->SetValue(6.0f);
    auto m = std::make_shared<MaddNode>();
    m->A().SetGhost(true);
    auto g1 = MakeGhostOf(m);
    ASSERT_NE(g1->FindSlot("A"), nullptr);
    g1->FindSlot("A")->Connect(e);
    auto c = std::make_shared<FloatToFloatNode>();
    c->X().Connect(g1);

    auto g2 = MakeGhostOf(c);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Cannot copy \"Ghost\""), 1u) << log.Dump();
    auto copyOfC = ResolvedAs<FloatToFloatNode>(g2);
    ASSERT_NE(copyOfC, nullptr);
    EXPECT_NE(copyOfC, c);
    EXPECT_EQ(copyOfC->X().GetDirectNode(), g1);     // the ghost itself, in place of a copy
    EXPECT_EQ(g2->GetDependencySlots().size(), 1u);  // E's copy's "A"

    // Further rebuilds do not repeat the line.
    g2->Rebuild();
    e->B().SetGhost(false);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << log.Dump();
    EXPECT_EQ(ValueOf(g2), 6.0f);  // 1 × 6 + 0 through g1's copy of M: 6 × 1 + 0
}

//   spline ["Quantizer freq" exposed] ──> X of F→F <── ghost
TEST(Ghost, CopiedSplineKeepsItsCurveAndTime) {
    auto spline = std::make_shared<FloatSplineNode>();
    spline->SetLinear(SplineComponentType::Base,
                      spline->AddPoint(SplineComponentType::Base, 0.0f, 0.0f), true);
    spline->AddPoint(SplineComponentType::Base, 4.0f, 8.0f);
    spline->QuantizerFreq().SetGhost(true);
    auto pass = std::make_shared<FloatToFloatNode>();
    pass->X().Connect(spline);
    auto ghost = MakeGhostOf(pass);
    auto copy = std::dynamic_pointer_cast<FloatSplineNode>(
        ResolvedAs<FloatToFloatNode>(ghost)->X().GetDirectNode());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, spline);

    spline->GetSceneTime()->SetValue(1.0f);  // what a scene reaching the original does
    EXPECT_EQ(ValueOf(pass), 2.0f);
    EXPECT_EQ(ValueOf(ghost), 2.0f);
    spline->GetSceneTime()->SetValue(3.0f);
    EXPECT_EQ(ValueOf(ghost), 6.0f);

    // Rebuilding copies the curve again rather than adding to it.
    spline->NoiseEnabled().SetGhost(true);
    EXPECT_EQ(copy->GetComponent(SplineComponentType::Base)->GetPointCount(), 2);
}

// What reads through a ghost hears of every change behind it: the ghost passes ValueChanged and
// OutputChanged on from the node it resolves to.
//
//   d [Float] ──> B of m [MAdd, "A" exposed] <── ghost ──> X of r [F→F] ──> X of s [F→F]
TEST(GhostPassesOn, ChangesBehindItReachOperatorsDownstream) {
    auto d = MakeFloat(10.0f);
    auto m = std::make_shared<MaddNode>();
    m->B().Connect(d);
    m->A().SetGhost(true);
    auto ghost = MakeGhostOf(m);
    auto* exposed = dynamic_cast<ValueSlot<ValueType::Float>*>(ghost->FindSlot("A"));
    ASSERT_NE(exposed, nullptr);
    exposed->GetDefault()->SetValue(2.0f);
    auto r = std::make_shared<FloatToFloatNode>();
    r->X().Connect(ghost);
    auto s = std::make_shared<FloatToFloatNode>();
    s->X().Connect(r);
    EXPECT_EQ(*s->GetValue(), 20.0f);  // 2 × 10 + 0; everything is clean now

    d->SetValue(3.0f);  // upstream of the copy, shared with the referenced node
    EXPECT_EQ(*s->GetValue(), 6.0f);
    exposed->GetDefault()->SetValue(5.0f);  // the exposed slot's own value
    EXPECT_EQ(*s->GetValue(), 15.0f);
    auto fed = MakeFloat(4.0f);
    exposed->Connect(fed);  // a new connection on the exposed slot
    EXPECT_EQ(*s->GetValue(), 12.0f);
    fed->SetValue(-1.0f);
    EXPECT_EQ(*s->GetValue(), -3.0f);
    m->C().GetDefault()->SetValue(100.0f);  // shared default of a slot that is not exposed
    EXPECT_EQ(*s->GetValue(), 97.0f);
    EXPECT_EQ(*m->GetValue(), 103.0f);  // the referenced node itself: 1 × 3 + 100
}

// A ghost with nothing exposed stands for the referenced node itself, which it holds twice (as
// "Original" and as what it resolves to); its readers hear of a new value once.
TEST(GhostPassesOn, ChangesOfTheReferencedNodeItself) {
    auto d = MakeFloat(1.0f);
    auto f = std::make_shared<FloatToFloatNode>();
    f->X().Connect(d);
    auto ghost = MakeGhostOf(f);
    ASSERT_EQ(ghost->Resolve(), f);
    auto reader = ProbeNode::Make("reader");
    reader->AddSlot("in").Connect(ghost);
    reader->received.clear();

    d->SetValue(2.0f);
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);
    EXPECT_EQ(reader->received[0].sender, ghost.get());
    // Every node passes OutputChanged on, the ghost from both of its slots.
    f->NotifyDependants(MessageType::OutputChanged);
    EXPECT_GE(reader->CountReceived(MessageType::OutputChanged), 1u);
    // A value change of the node behind "Original" that is not what the ghost resolves to is
    // not the ghost's news.
    f->X().SetGhost(true);
    ASSERT_NE(ghost->Resolve(), f);
    reader->received.clear();
    f->NotifyDependants(MessageType::ValueChanged);
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 0u);
}

// A ghost only passes value news on: while nothing reads it, nothing is sent to it, and the
// operators behind it hear of a new value once per wave, as if it were not there. A reader added
// later hears of every change.
//   source ──> X of a [F→F] ──> X of m [MAdd] <── ghost (nothing exposed: resolves to m)
//         └──> X of b [F→F] ──> B of m                └──> X of r [F→F], connected later
TEST(GhostPassesOn, NothingWhileNothingReadsIt) {
    auto source = MakeFloat(1.0f);
    auto a = std::make_shared<FloatToFloatNode>();
    auto b = std::make_shared<FloatToFloatNode>();
    auto m = std::make_shared<MaddNode>();
    a->X().Connect(source);
    b->X().Connect(source);
    m->A().Connect(a);
    m->B().Connect(b);
    auto ghost = MakeGhostOf(m);
    EXPECT_EQ(*m->GetValue(), 1.0f);

    const uint64_t before = MessageQueue::Get().HandledCount();
    source->SetValue(2.0f);
    EXPECT_EQ(MessageQueue::Get().HandledCount() - before, 3u) << "a, b and m once";
    EXPECT_EQ(*m->GetValue(), 4.0f);

    auto r = std::make_shared<FloatToFloatNode>();
    r->X().Connect(ghost);
    EXPECT_EQ(*r->GetValue(), 4.0f);
    for (const float value : {3.0f, -1.0f}) {
        source->SetValue(value);
        EXPECT_EQ(*r->GetValue(), value * value) << value;
    }
}

//   Global Time ──> time of spline ["Quantizer freq" exposed] <── ghost ──> X of r [F→F]
TEST(GhostPassesOn, ASplineAnimatedByGlobalTimeMovesDownstream) {
    auto clock = std::dynamic_pointer_cast<GlobalTimeNode>(
        GetRegistry().FindByName("Global Time")->Create());
    ASSERT_NE(clock, nullptr);
    auto spline = std::make_shared<FloatSplineNode>();
    spline->SetLinear(SplineComponentType::Base,
                      spline->AddPoint(SplineComponentType::Base, 0.0f, 0.0f), true);
    spline->AddPoint(SplineComponentType::Base, 4.0f, 8.0f);
    spline->Time().Connect(clock);
    for (const bool exposed : {false, true}) {
        SCOPED_TRACE(exposed ? "copied spline" : "the spline itself");
        spline->QuantizerFreq().SetGhost(exposed);
        auto ghost = MakeGhostOf(spline);
        ASSERT_EQ(ghost->Resolve() == spline, !exposed);
        auto r = std::make_shared<FloatToFloatNode>();
        r->X().Connect(ghost);
        for (const float time : {1.0f, 2.5f, 3.0f}) {
            frameCallbacks(time);
            EXPECT_EQ(*r->GetValue(), 2.0f * time) << time;
        }
        frameCallbacks(0.0f);
    }
}

//   d [Float] ──> B of m [MAdd, "A" exposed] <── g1 <── g2 ──> X of r [F→F]
TEST(GhostPassesOn, AGhostOfAGhost) {
    auto d = MakeFloat(10.0f);
    auto m = std::make_shared<MaddNode>();
    m->B().Connect(d);
    m->A().SetGhost(true);
    auto g1 = MakeGhostOf(m);
    g1->FindSlot("A")->Connect(MakeFloat(3.0f));
    auto g2 = MakeGhostOf(g1);
    auto r = std::make_shared<FloatToFloatNode>();
    r->X().Connect(g2);
    EXPECT_EQ(*r->GetValue(), 30.0f);
    d->SetValue(2.0f);
    EXPECT_EQ(*r->GetValue(), 6.0f);

    // A ghost of a ghost that exposes nothing more still follows the inner ghost's rebuilds.
    auto h = MakeFloat(7.0f);
    g1->FindSlot("A")->Connect(h);
    EXPECT_EQ(*r->GetValue(), 14.0f);
    h->SetValue(0.5f);
    EXPECT_EQ(*r->GetValue(), 1.0f);
}

TEST(GhostPassesOn, ALoadedDocumentFollowsTheClockThroughAGhost) {
    //   [Global Time 1] ─> B of [MAdd 2: "A" exposed] <── ghost 3, "A" = 3 ─> X of [F→F 4]
    const std::string text = R"({"nodes": [
        {"node": "Global Time", "id": 1},
        {"node": "MAdd", "id": 2, "slots": {"A": {"ghost": true, "default": 2},
                                            "B": {"connect": 1, "default": 0}}},
        {"node": "ghost", "id": 3, "slots": {"Original": {"connect": 2}, "A": {"default": 3}}},
        {"node": "Float To Float", "id": 4, "slots": {"X": {"connect": 3, "default": 0}}}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto reader = std::dynamic_pointer_cast<FloatToFloatNode>(loader.FindNode(4));
    ASSERT_NE(reader, nullptr);
    for (const float time : {0.5f, 1.0f, 8.0f}) {
        frameCallbacks(time);
        EXPECT_EQ(*reader->GetValue(), 3.0f * time) << time;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// Two changes upstream of the referenced node within one drain: the ghost rebuilds after the
// first, and must hear of the second although every node on the way has passed news of that
// kind on already in this drain.
//
//   m [MAdd] ──> X of r [F→F] <── ghost        driver ·· handles its own step messages:
//                                              step 0 flags m's "A", step 5 flags m's "B"
TEST(Ghost, HearsOfEveryChangeUpstreamWithinOneDrain) {
    auto m = std::make_shared<MaddNode>();
    auto r = std::make_shared<FloatToFloatNode>();
    r->X().Connect(m);
    auto ghost = MakeGhostOf(r);
    auto reader = std::make_shared<FloatToFloatNode>();
    reader->X().Connect(ghost);
    const auto step = static_cast<MessageType>(80);
    auto driver = ProbeNode::Make("driver");
    int steps = 0;
    bool exposedBeforeSecond = false;
    driver->onMessage = [&](const NodeMessage& message) {
        if (message.type != step) {
            return;
        }
        if (steps == 0) {
            m->A().SetGhost(true);
        } else if (steps == 5) {
            exposedBeforeSecond = ghost->FindSlot("A") != nullptr;
            m->B().SetGhost(true);
        }
        if (++steps < 10) {
            driver->PostMessage(step, nullptr, nullptr);  // handled after what is queued now
        }
    };
    driver->PostMessage(step, nullptr, nullptr);
    ASSERT_EQ(steps, 10);
    EXPECT_TRUE(exposedBeforeSecond);
    EXPECT_NE(ghost->FindSlot("A"), nullptr);
    ASSERT_NE(ghost->FindSlot("B"), nullptr);
    EXPECT_EQ(ghost->GetDependencySlots().size(), 2u);
    dynamic_cast<ValueSlot<ValueType::Float>&>(*ghost->FindSlot("B")).GetDefault()->SetValue(6.0f);
    EXPECT_EQ(*reader->GetValue(), 6.0f);  // 1 × 6 + 0 through the copies
    EXPECT_EQ(*r->GetValue(), 1.0f);       // the original: 1 × 1 + 0
}

TEST(Ghost, DocumentGhostWithUpstreamExposedSlots) {
    //   [Float 1: 10] ─> B of [MAdd 2: "A" exposed] ─> X of [F→F 3] ─> graph 9
    //   ghost 4 of 3, "A" fed by [Float 5: 4] ─> graph 9
    const std::string text = R"({"nodes": [
        {"node": "Float", "id": 1, "value": 10},
        {"node": "MAdd", "id": 2, "slots": {"A": {"ghost": true, "default": 2},
                                            "B": {"connect": 1, "default": 1}}},
        {"node": "Float To Float", "id": 3, "slots": {"X": {"connect": 2, "default": 0}}},
        {"node": "ghost", "id": 4, "name": "reuse",
         "slots": {"A": {"connect": 5, "default": 0}, "Original": {"connect": 3},
                   "B": {"default": 1}}},
        {"node": "Float", "id": 5, "value": 4},
        {"node": "Graph", "id": 9, "slots": {"nodes": {"connect": [3, 4]}}}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    auto graph = std::dynamic_pointer_cast<Graph>(loader.FindNode(9));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(ValueOf(graph->Nodes().GetNodes()[0]), 20.0f);
    EXPECT_EQ(ValueOf(graph->Nodes().GetNodes()[1]), 40.0f);
    // "B" of the MAdd is not exposed: the ghost has no such slot.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "No such slot: B"), 1u);
}

// A ghost listed before the chain it stands for hears of every link the later entries make,
// whichever way round they come, and exposes the slot at the top once the chain reaches it.
//   [MAdd 1: "A" exposed, default 2] ─> X of [F→F 10] ─> … ─> X of [F→F 309] <── ghost 5
TEST(Ghost, DocumentGhostBeforeItsChainExposesTheSlotAtTheTop) {
    constexpr int kLength = 300;
    const int last = 10 + kLength - 1;
    for (const bool lastLinkFirst : {false, true}) {
        SCOPED_TRACE(lastLinkFirst ? "the link below the ghost first" : "links from the top");
        std::string chain;
        for (int i = 0; i < kLength; ++i) {
            const int step = lastLinkFirst ? kLength - 1 - i : i;
            const int id = 10 + step;
            chain += R"(, {"node": "Float To Float", "id": )" + std::to_string(id) +
                     R"(, "slots": {"X": {"connect": )" + std::to_string(step == 0 ? 1 : id - 1) +
                     ", \"default\": 0}}}";
        }
        const std::string text =
            R"({"nodes": [{"node": "ghost", "id": 5, "slots": {"Original": {"connect": )" +
            std::to_string(last) +
            R"(}}}, {"node": "MAdd", "id": 1, "slots": {"A": {"ghost": true, "default": 2}}})" +
            chain + "]}";
        LogCapture log;
        JSONDeserializer loader(text);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
        const NodePtr ghost = loader.FindNode(5);
        ASSERT_NE(ghost, nullptr);
        auto* exposed = dynamic_cast<ValueSlot<ValueType::Float>*>(ghost->FindSlot("A"));
        ASSERT_NE(exposed, nullptr);
        exposed->GetDefault()->SetValue(7.0f);
        EXPECT_EQ(ValueOf(ghost), 7.0f);
        EXPECT_EQ(ValueOf(loader.FindNode(last)), 2.0f);  // the original keeps its own
    }
}

}  // namespace
