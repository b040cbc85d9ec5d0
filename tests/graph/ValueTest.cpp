/*
 * Checks how a typed value slot holds either its own default or a connected node, and which
 * messages its owner receives as that changes. Tests build a probe owner, clear its recorded
 * messages once setup is done, act on the slot, then read both the value and the recorded
 * messages. That clearing matters because making a slot or connecting one already sends messages.
 * One group runs the same script on twin owners to show that creating the default node late cannot
 * be noticed. The rest covers ranges, accepted types, float layouts and which calls to SetValue
 * count as a change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "NodeFactory.h"
#include "ProbeNode.h"
#include "graph/Evaluate.h"
#include "graph/ValueNode.h"
#include "graph/ValueSlot.h"

namespace {

// The members are initialised in the order written, so owner must stay above slot, which is a
// reference to something the owner makes. Both are built anew for each test.
struct ValueSlotFixture : testing::Test {
    std::shared_ptr<ProbeNode> owner = ProbeNode::Make("owner");
    ValueSlot<ValueType::Float>& slot = owner->AddValueSlot<ValueType::Float>("value");

    // Adding a slot to an owner that already exists sends it a SlotConnectionChanged. Dropping
    // that message here lets the tests count from zero.
    void SetUp() override { owner->received.clear(); }
};

TEST(ValueSlot, FreshSlotsReadTheDefaultOfTheirType) {
    auto owner = ProbeNode::Make("owner");
    EXPECT_EQ(*owner->AddValueSlot<ValueType::Float>("f").Get(), 0.0f);
    const Vec2 vec2 = *owner->AddValueSlot<ValueType::Vec2>("v2").Get();
    EXPECT_TRUE(vec2.x == 0 && vec2.y == 0);
    const Vec3 vec3 = *owner->AddValueSlot<ValueType::Vec3>("v3").Get();
    EXPECT_TRUE(vec3.x == 0 && vec3.y == 0 && vec3.z == 0);
    const Vec4 vec4 = *owner->AddValueSlot<ValueType::Vec4>("v4").Get();
    EXPECT_TRUE(vec4.x == 0 && vec4.y == 0 && vec4.z == 0 && vec4.w == 0);
    EXPECT_EQ(*owner->AddValueSlot<ValueType::Uint>("u").Get(), 0u);
    const Matrix matrix = *owner->AddValueSlot<ValueType::Matrix>("m").Get();
    for (int i = 0; i < 16; ++i) {
        // In a flat array of 16, the indexes 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix,
        // and these are the multiples of 5.
        EXPECT_EQ(matrix.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;  // the identity
    }
    EXPECT_EQ(*owner->AddValueSlot<ValueType::String>("s").Get(), "");
    EXPECT_EQ(*owner->AddValueSlot<ValueType::Texture>("t").Get(), nullptr);
}

TEST_F(ValueSlotFixture, RefusesAnotherValueTypeAndKeepsItsValue) {
    // The value 2 differs from the default of 0, so the read below can tell a kept connection from
    // a fall back to the default.
    slot.Connect(MakeValue<ValueType::Float>(2.0f));
    owner->received.clear();
    EXPECT_FALSE(slot.Connect(MakeValue<ValueType::Vec3>(Vec3{1, 2, 3})));
    EXPECT_FALSE(slot.Connect(ProbeNode::Make("not a value")));
    EXPECT_EQ(*slot.Get(), 2.0f);
    EXPECT_TRUE(owner->received.empty());
}

TEST_F(ValueSlotFixture, ConnectNullRestoresTheDefaultWithANullSender) {
    auto value = MakeValue<ValueType::Float>(5.0f);
    // A value other than the type's own 0 shows later that the slot goes back to the same default
    // node instead of making a fresh one.
    slot.GetDefault()->SetValue(1.5f);
    EXPECT_TRUE(slot.Connect(value));
    EXPECT_EQ(*slot.Get(), 5.0f);
    EXPECT_FALSE(slot.IsDefault());
    owner->received.clear();

    EXPECT_TRUE(slot.Connect(nullptr));
    EXPECT_TRUE(slot.IsDefault());
    EXPECT_EQ(*slot.Get(), 1.5f);  // the default node kept its value
    // Leaving a node must also take the slot off that node's list of dependants, or the node would
    // go on notifying a slot that no longer reads it.
    EXPECT_TRUE(value->GetDependants().empty());
    ASSERT_EQ(owner->CountReceived(MessageType::SlotConnectionChanged), 1u);
    // The sender is null although the slot now holds its default node. This differs from the
    // message sent when a slot is made, which names the default node.
    EXPECT_EQ(owner->received[0].sender, nullptr);

    owner->received.clear();
    EXPECT_TRUE(slot.Connect(nullptr));  // already on the default
    EXPECT_TRUE(owner->received.empty());
}

TEST_F(ValueSlotFixture, ConnectOfTheHeldNodeQueuesNothing) {
    auto value = MakeValue<ValueType::Float>(5.0f);
    slot.Connect(value);
    owner->received.clear();
    EXPECT_TRUE(slot.Connect(value));
    EXPECT_TRUE(owner->received.empty());
    // Still one entry: connecting the same node again must not register the slot twice, which
    // would double each later notification.
    EXPECT_EQ(value->GetDependants().size(), 1u);
}

TEST_F(ValueSlotFixture, DisconnectReturnsToTheDefaultOnlyWhenAwayFromIt) {
    struct Case {
        bool connectFirst;
        bool viaDisconnectAll;
        bool notify;
        size_t messages;
    };
    // The slot is shared by all rows, and each row ends on the default, so a row with connectFirst
    // false starts there. The fourth row shows that DisconnectAll(false) still returns to the
    // default but sends no message, while the fifth shows that asking for a message sends none
    // when nothing changes.
    const Case cases[] = {
        {true, false, true, 1}, {false, false, true, 0}, {true, true, true, 1},
        {true, true, false, 0}, {false, true, true, 0},
    };
    auto value = MakeValue<ValueType::Float>(5.0f);
    for (const Case& test : cases) {
        if (test.connectFirst) {
            slot.Connect(value);
        }
        // Connecting has just sent a message of its own, so it is dropped to leave only what the
        // disconnect sends.
        owner->received.clear();
        if (test.viaDisconnectAll) {
            slot.DisconnectAll(test.notify);
        } else {
            slot.Disconnect(nullptr);  // the argument is not compared
        }
        EXPECT_TRUE(slot.IsDefault());
        EXPECT_EQ(owner->CountReceived(MessageType::SlotConnectionChanged), test.messages);
    }
}

TEST_F(ValueSlotFixture, ReadsTheDefaultWhenTheHeldNodeResolvesToNothing) {
    auto standIn = std::make_shared<StandInNode>();
    standIn->target = MakeValue<ValueType::Float>(7.0f);
    ASSERT_TRUE(slot.Connect(standIn));
    EXPECT_EQ(*slot.Get(), 7.0f);
    standIn->target = nullptr;
    EXPECT_EQ(*slot.Get(), 0.0f);
}

TEST(ValueSlot, MadeOnALiveOwnerReportsItsDefault) {
    auto owner = ProbeNode::Make("owner");
    auto& slot = owner->AddValueSlot<ValueType::Vec2>("late");
    ASSERT_EQ(owner->CountReceived(MessageType::SlotConnectionChanged), 1u);
    // Here the sender is the default node itself, as the slot has just begun to hold it.
    EXPECT_EQ(owner->received[0].sender, slot.GetDefault().get());
}

// A probe whose value slot is a member, built before the node has an owner: the slot's default
// node is then made only when something needs it.
class MemberSlotNode : public ProbeNode {
public:
    // A deaf node is sent no ValueChanged, so a new default value needs no node to send it.
    explicit MemberSlotNode(bool deaf) {
        // This runs after the member slot below is built, since member initialisers come before
        // the constructor body. The slot thus cannot learn at its own construction whether the
        // node is deaf.
        if (deaf) {
            HearOnly<MemberSlotNode>(Hearing::UpstreamConnection);
        }
    }

    ValueSlot<ValueType::Float> input{this, MakeSlotName("input"), kInputSlot};
};

// What one node saw, with senders named by role, so that two twins can be compared.
struct Seen {
    std::vector<std::pair<MessageType, std::string>> messages;
    std::vector<float> values;
    bool ready = false;
    bool isDefault = false;

    // Floats are compared with ==, so a script that records NaN would make equal twins look
    // different. The order of messages and values counts too.
    bool operator==(const Seen& other) const {
        return messages == other.messages && values == other.values && ready == other.ready &&
               isDefault == other.isDefault;
    }
};

// Runs `script` on a fresh owner (below a downstream probe) whose default node is made at once
// or only when needed, and reports what the owner and the probe saw.
std::pair<Seen, Seen> RunTwin(
    bool makeDefaultFirst, bool deaf,
    const std::function<void(MemberSlotNode&, std::vector<float>&)>& script) {
    auto owner = std::make_shared<MemberSlotNode>(deaf);
    auto below = ProbeNode::Make("below");
    below->AddSlot("in").Connect(owner);
    if (makeDefaultFirst) {
        // Asking for the default is what creates its node. This call is the sole difference
        // between the early and the late twin.
        owner->input.GetDefault();
    }
    // Connecting the probe, and making the default node in one twin, may leave messages that the
    // other twin lacks. Both lists are emptied so that just the script's effects are compared.
    owner->received.clear();
    below->received.clear();
    Seen seen[2];
    script(*owner, seen[0].values);
    // The address is needed to recognise the default node as a sender, so it is fetched before the
    // messages are sorted by role. It must come after the script, or the late twin would get its
    // node too early.
    const Node* defaultNode = owner->input.GetDefault().get();  // made now at the latest
    const ProbeNode* probes[2] = {owner.get(), below.get()};
    for (int i = 0; i < 2; ++i) {
        for (const ProbeNode::Received& message : probes[i]->received) {
            // A slot without its default node tells of a new default value itself.
            const bool fromDefault =
                message.sender == defaultNode ||
                (message.sender == nullptr && message.type == MessageType::ValueChanged &&
                 message.slot == &owner->input);
            // The default is tested first because a slot without a default node sends ValueChanged
            // with a null sender. Tested the other way round, that message would be named "null"
            // in one twin and "default" in the other. A null sender on another type of message
            // stays "null".
            const std::string sender = fromDefault                     ? "default"
                                       : message.sender == nullptr     ? "null"
                                       : message.sender == owner.get() ? "owner"
                                                                       : "other";
            seen[i].messages.emplace_back(message.type, sender);
        }
    }
    // Values and both flags are filled in for the owner alone. The probe's entry keeps them empty
    // and false, so its comparison rests on the messages.
    seen[0].ready = owner->IsReady();
    seen[0].isDefault = owner->input.IsDefault();
    return {seen[0], seen[1]};
}

TEST(ValueSlot, DefaultNodeMadeOnlyWhenNeededChangesNothingSeen) {
    using Script = std::function<void(MemberSlotNode&, std::vector<float>&)>;
    auto other = MakeValue<ValueType::Float>(4.0f);
    const std::pair<const char*, Script> scripts[] = {
        {"set the default twice",
         [](MemberSlotNode& node, std::vector<float>& values) {
             // The repeated value must be silent in both twins, whether the slot compares it with
             // its stored value or the default node does.
             node.input.SetDefault(2.0f);
             node.input.SetDefault(2.0f);
             values.push_back(*node.input.Get());
         }},
        {"set the default while connected, then return to it",
         [&other](MemberSlotNode& node, std::vector<float>& values) {
             node.input.Connect(other);
             // The new default is hidden while the other node is held: the first read gives 4, and
             // the read after returning gives 3.
             node.input.SetDefault(3.0f);
             values.push_back(*node.input.Get());
             node.input.Connect(nullptr);
             values.push_back(*node.input.Get());
         }},
        {"return to the default while on it",
         [](MemberSlotNode& node, std::vector<float>& values) {
             // Three ways back to a default the slot is already on. None may send a message, and
             // none may show whether the default node exists.
             node.input.Disconnect(nullptr);
             node.input.DisconnectAll(true);
             node.input.Connect(nullptr);
             values.push_back(*node.input.Get());
         }},
        {"evaluate and read the held node",
         [](MemberSlotNode& node, std::vector<float>& values) {
             node.input.SetDefault(6.0f);
             Evaluate(&node);
             values.push_back(static_cast<float>(node.operateCount));
             // Whether a node came back is recorded as 1 or 0, so that it fits in the same list as
             // the values and the count of operations.
             values.push_back(node.input.GetNode() ? 1.0f : 0.0f);
             values.push_back(*node.input.Get());
         }},
        {"connect and disconnect",
         [&other](MemberSlotNode& node, std::vector<float>& values) {
             node.input.Connect(other);
             node.input.Disconnect(other);
             node.input.SetDefault(-1.0f);
             values.push_back(*node.input.Get());
         }},
    };
    // Deaf and hearing owners are both tried because the slot has different work to do for them: a
    // deaf one needs no message about a new default.
    for (const bool deaf : {false, true}) {
        for (const auto& [name, script] : scripts) {
            const auto early = RunTwin(true, deaf, script);
            const auto late = RunTwin(false, deaf, script);
            EXPECT_TRUE(early.first == late.first) << name << (deaf ? " (deaf)" : "");
            EXPECT_TRUE(early.second == late.second) << name << (deaf ? " (deaf)" : "");
            // Two empty results would compare equal and prove nothing, so each script has to
            // record at least one value.
            EXPECT_FALSE(early.first.values.empty()) << name;
        }
    }
}

TEST(ValueSlot, DefaultIsNoNodeUntilAskedFor) {
    auto owner = std::make_shared<MemberSlotNode>(true);
    owner->input.SetDefault(2.5f);  // nothing would be sent: the value stays in the slot
    // GetHeld tells what the slot holds at present without making anything, which is why it serves
    // to check that no default node exists yet.
    EXPECT_EQ(owner->input.GetHeld(), nullptr);
    EXPECT_TRUE(owner->input.IsDefault());
    EXPECT_EQ(*owner->input.Get(), 2.5f);
    std::vector<NodePtr> listed;
    CollectNodes(owner, listed, true);
    // The one entry is the owner; a default that is still just a value in the slot adds no node to
    // the walk.
    EXPECT_EQ(listed.size(), 1u);
    EXPECT_EQ(owner->input.GetHeld(), nullptr);  // walks do not make it

    // Unlike GetHeld, this call does make the default node. The new node must take over the stored
    // 2.5 and list the slot as its dependant, or later changes to it would not reach the owner.
    const NodePtr direct = owner->input.GetDirectNode();
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct, owner->input.GetDefault());
    EXPECT_EQ(*owner->input.GetDefault()->GetValue(), 2.5f);
    ASSERT_EQ(direct->GetDependants().size(), 1u);
    EXPECT_EQ(direct->GetDependants()[0], &owner->input);
}

TEST(ValueSlot, NewDefaultReachesAHearingOwnerWithoutANode) {
    auto owner = std::make_shared<MemberSlotNode>(false);
    auto below = ProbeNode::Make("below");
    below->AddSlot("in").Connect(owner);
    owner->received.clear();
    owner->input.SetDefault(2.5f);
    EXPECT_EQ(owner->input.GetHeld(), nullptr);  // told without making the node
    ASSERT_EQ(owner->CountReceived(MessageType::ValueChanged), 1u);
    // With no default node to act as sender, the slot field is what tells the receiver where the
    // change came from.
    EXPECT_EQ(owner->received[0].slot, &owner->input);
    owner->input.SetDefault(2.5f);  // no change, no news
    EXPECT_EQ(owner->CountReceived(MessageType::ValueChanged), 1u);

    auto other = MakeValue<ValueType::Float>(4.0f);
    owner->input.Connect(other);
    owner->received.clear();
    // The value is stored all the same, as the read of 3 after disconnecting shows. Only the
    // message is held back, since what the slot reads is still 4.
    owner->input.SetDefault(3.0f);  // not on its default: nothing to tell
    EXPECT_EQ(owner->CountReceived(MessageType::ValueChanged), 0u);
    owner->input.Connect(nullptr);
    EXPECT_EQ(*owner->input.Get(), 3.0f);
}

TEST(ValueSlot, KeepsItsRangeAsTheNumberOfASharedEntry) {
    auto owner = ProbeNode::Make("owner");
    const ValueRange wide{-2.5f, 300.0f};
    // These slots are locals declared after the owner, so they are destroyed before it and their
    // pointer to it stays valid throughout.
    ValueSlot<ValueType::Float> first(owner.get(), MakeSlotName("first"), kInputSlot, wide);
    ValueSlot<ValueType::Vec4> second(owner.get(), MakeSlotName("second"), kInputSlot, wide);
    ValueSlot<ValueType::Float> plain(owner.get(), MakeSlotName("plain"), kInputSlot);
    EXPECT_EQ(first.GetMinimum(), -2.5f);
    EXPECT_EQ(second.GetMaximum(), 300.0f);
    EXPECT_EQ(plain.GetMinimum(), 0.0f);
    EXPECT_EQ(plain.GetMaximum(), 1.0f);
    // Equal limits give the same number even from a separately built range, and a change in one
    // limit gives another. A range left at its defaults, 0 to 1, has number 0, which is what a
    // slot made without a range reads.
    EXPECT_EQ(ValueRanges::Number(wide), ValueRanges::Number(ValueRange{-2.5f, 300.0f}));
    EXPECT_NE(ValueRanges::Number(wide), ValueRanges::Number(ValueRange{-2.5f, 301.0f}));
    EXPECT_EQ(ValueRanges::Number(ValueRange{}), 0);
}

TEST(ValueSlot, AcceptsExactlyItsOwnType) {
    auto owner = ProbeNode::Make("owner");
    TypedSlot<ProbeNode> plain(owner.get(), MakeSlotName("plain"), SlotFlags::None);
    std::vector<std::unique_ptr<Slot>> slots;  // registered with the owner: kept until the end
    for (int t = 0; t < kValueTypeCount; ++t) {
        slots.push_back(
            CreateValueSlot(static_cast<ValueType>(t), owner.get(), MakeSlotName("v"), kInputSlot));
        // The reference is taken after push_back, since growing the vector moves its elements. It
        // is good for this pass of the loop only.
        const std::unique_ptr<Slot>& slot = slots.back();
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->IsDefault());
        EXPECT_FALSE(plain.AcceptsType(static_cast<ValueType>(t)));
        for (int other = 0; other < kValueTypeCount; ++other) {
            // Every slot type is tried against every value type, by type number and by prototype
            // node. Each row must have exactly one match, on the diagonal.
            EXPECT_EQ(slot->AcceptsType(static_cast<ValueType>(other)), t == other);
            EXPECT_EQ(slot->Accepts(valuePrototypes[other]), t == other);
        }
    }
}

TEST(ValueSlot, CreateValueSlotRefusesTypesOutsideTheValues) {
    auto owner = ProbeNode::Make("owner");
    for (int t : {-1, 8, 9, 1000}) {
        EXPECT_EQ(
            CreateValueSlot(static_cast<ValueType>(t), owner.get(), MakeSlotName("x"), kInputSlot),
            nullptr);
    }
    // A refused type must leave no half-made slot registered with the owner.
    EXPECT_TRUE(owner->GetListedSlots().empty());
}

TEST(ValuePrototypes, CarryTheirTypeAndDefault) {
    for (int t = 0; t < kValueTypeCount; ++t) {
        // The table is indexed by the number of the value type, so its order has to follow the
        // enum.
        EXPECT_EQ(valuePrototypes[t]->GetValueType(), static_cast<ValueType>(t));
    }
    auto* texture = dynamic_cast<StaticValueNode<ValueType::Texture>*>(valuePrototypes[7].get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(*texture->GetValue(), nullptr);
}

// The layout the uniform block and vertex buffers use: only the float types have one.
TEST(FloatLayout, CountsTheFloatsOfEachType) {
    const struct {
        ValueType type;
        int32_t components;
        int32_t bytes;
    } cases[] = {
        {ValueType::Float, 1, 4},           {ValueType::Vec2, 2, 8},    {ValueType::Vec3, 3, 12},
        {ValueType::Vec4, 4, 16},           {ValueType::Uint, 0, 0},    {ValueType::Matrix, 16, 64},
        {ValueType::String, 0, 0},          {ValueType::Texture, 0, 0}, {ValueType::None, 0, 0},
        {static_cast<ValueType>(-1), 0, 0},
    };
    // Bytes are four per component, so a Matrix with 16 gives 64. Types without a float layout
    // give zero for both, and so does a number outside the enum, instead of reading past a table.
    for (const auto& test : cases) {
        const FloatLayout layout = GetFloatLayout(test.type);
        EXPECT_EQ(layout.components, test.components) << static_cast<int>(test.type);
        EXPECT_EQ(layout.bytes, test.bytes) << static_cast<int>(test.type);
    }
}

// How many ValueChanged messages a dependant of `node` receives for `SetValue(value)`.
template <ValueType N>
size_t NotificationsFor(const ValueOf<N>& initial, const ValueOf<N>& value) {
    auto node = MakeValue<N>(initial);
    auto owner = ProbeNode::Make("owner");
    owner->AddValueSlot<N>("in").Connect(node);
    // Connecting sends messages too, so the list is emptied between the connection and the one
    // call being measured.
    owner->received.clear();
    node->SetValue(value);
    return owner->CountReceived(MessageType::ValueChanged);
}

TEST(StaticValueNode, SetValueNotifiesOnlyRealChangesAndAlwaysForNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(NotificationsFor<ValueType::Float>(1.0f, 1.0f), 0u);
    EXPECT_EQ(NotificationsFor<ValueType::Float>(1.0f, 2.0f), 1u);
    // NaN is unequal to itself, so setting it again counts as a change each time. Zero and
    // negative zero compare equal and send nothing, although their bits differ.
    EXPECT_EQ(NotificationsFor<ValueType::Float>(nan, nan), 1u);
    EXPECT_EQ(NotificationsFor<ValueType::Float>(0.0f, -0.0f), 0u);
    EXPECT_EQ(NotificationsFor<ValueType::Vec3>(Vec3{1, 2, 3}, Vec3{1, 2, 3}), 0u);
    EXPECT_EQ(NotificationsFor<ValueType::Vec3>(Vec3{1, 2, 3}, Vec3{1, 2, 4}), 1u);
    // One NaN component is enough to make the whole vector count as changed.
    EXPECT_EQ(NotificationsFor<ValueType::Vec4>(Vec4{1, 2, 3, nan}, Vec4{1, 2, 3, nan}), 1u);
    EXPECT_EQ(NotificationsFor<ValueType::Uint>(7u, 7u), 0u);
    Matrix changed;
    changed.m[11] = 4.0f;
    EXPECT_EQ(NotificationsFor<ValueType::Matrix>(Matrix{}, Matrix{}), 0u);
    EXPECT_EQ(NotificationsFor<ValueType::Matrix>(Matrix{}, changed), 1u);
    EXPECT_EQ(NotificationsFor<ValueType::String>(std::string("ab"), std::string("ab")), 0u);
    // The explicit length of 3 keeps the trailing zero byte, so the strings differ in length. A
    // comparison that stopped at the first zero byte would miss this.
    EXPECT_EQ(NotificationsFor<ValueType::String>(std::string("ab"), std::string("ab\0", 3)), 1u);
    // The array just lends two distinct addresses. No texture lies behind them, so they may be
    // compared but not followed.
    int textures[2];
    auto* first = reinterpret_cast<TextureResource*>(&textures[0]);
    auto* second = reinterpret_cast<TextureResource*>(&textures[1]);
    EXPECT_EQ(NotificationsFor<ValueType::Texture>(first, first), 0u);
    EXPECT_EQ(NotificationsFor<ValueType::Texture>(first, second), 1u);
}

}  // namespace
