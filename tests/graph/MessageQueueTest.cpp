#include "graph/MessageQueue.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ProbeNode.h"
#include "graph/ValueSlot.h"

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

namespace {

//   left <--> right    (each holds the other)
TEST(MessageQueue, ACycleOfConnectionsEndsWithOneErrorLine) {
    auto left = ProbeNode::Make("left");
    auto right = ProbeNode::Make("right");
    Slot& leftInput = left->AddSlot("in");
    leftInput.Connect(right);
    LogCapture log;
    right->AddSlot("in").Connect(left);
    EXPECT_EQ(log.Lines().size(), 1u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Message loop"), 1u);
    EXPECT_LE(left->CountReceived(MessageType::ValueChanged),
              static_cast<size_t>(MessageQueue::kRepeatLimit));
    EXPECT_TRUE(MessageQueue::Get().IsEmpty());
    leftInput.DisconnectAll(false);
}

}  // namespace
