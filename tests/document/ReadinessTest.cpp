#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NodeFactory.h"

#include "document/Document.h"
#include "document/PropertiesNode.h"
#include "graph/Graph.h"
#include "graph/NodeRegistry.h"
#include "graph/Slot.h"
#include "timeline/MovieNode.h"

namespace {

// A single dependency slot that is not a value slot: empty, it leaves its owner not ready.
bool CanLeaveNotReady(const Slot& slot) {
    return !slot.IsMulti() && slot.GetValueType() == ValueType::None;
}

// What readiness should read: every such slot holds a node.
bool AllSingleInputsHeld(const Node& node) {
    for (const Slot* slot : node.GetDependencySlots()) {
        if (CanLeaveNotReady(*slot) && !slot->GetNode()) {
            return false;
        }
    }
    return true;
}

// A node of a registered class that `slot` accepts, or null.
NodePtr AcceptedBy(const Slot& slot) {
    for (const std::string& name : GetRegistry().GetNames()) {
        NodePtr candidate = GetRegistry().FindByName(name)->Create();
        if (slot.Accepts(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

TEST(Readiness, AFreshDocumentWithOnlyAGraphIsNotReady) {
    auto document = Create<Document>("Document");
    ASSERT_TRUE(document->IsReady());  // nothing has changed a slot yet
    ASSERT_TRUE(document->Graphs().Connect(Create<Graph>("Graph")));
    EXPECT_FALSE(document->IsReady()) << "\"movie\" and \"properties\" are still empty";

    ASSERT_TRUE(document->Properties().Connect(Create<PropertiesNode>("Properties")));
    EXPECT_FALSE(document->IsReady());
    ASSERT_TRUE(document->Movie().Connect(std::make_shared<MovieNode>()));
    EXPECT_TRUE(document->IsReady());

    // A change of the multi slot alone recomputes readiness too.
    document->Movie().Disconnect(document->Movie().GetDirectNode());
    EXPECT_FALSE(document->IsReady());
    ASSERT_TRUE(document->Graphs().Connect(Create<Graph>("Graph")));
    EXPECT_FALSE(document->IsReady());
}

// A pass is wired one stub at a time and reports a stub still missing when it is evaluated: it
// makes itself ready whatever its slots hold.
const char* const kAlwaysReady[] = {"Pass"};

// The classes whose readiness follows their slots, among those of the player.
const char* const kFollowingTheirSlots[] = {"Clip", "Document", "Drawable", "Material", "Scene"};

// Every registered class with a single dependency slot that can be empty: its slots are filled
// one by one, in their order, and after each change readiness reads what its slots hold,
// whichever kind of slot changed. Then the last single slot is emptied again.
TEST(Readiness, EveryClassWhoseReadinessFollowsItsSlotsHearsEachChange) {
    std::vector<std::string> covered;
    for (const std::string& name : GetRegistry().GetNames()) {
        if (std::find(std::begin(kAlwaysReady), std::end(kAlwaysReady), name) !=
            std::end(kAlwaysReady)) {
            continue;
        }
        SCOPED_TRACE(name);
        NodePtr node = GetRegistry().FindByName(name)->Create();
        std::vector<Slot*> inputs;
        bool followsSlots = false;
        for (Slot* slot : node->GetDependencySlots()) {
            followsSlots = followsSlots || CanLeaveNotReady(*slot);
            if (slot->IsMulti() || CanLeaveNotReady(*slot)) {
                inputs.push_back(slot);
            }
        }
        if (!followsSlots) {
            continue;
        }
        covered.push_back(name);

        EXPECT_TRUE(node->IsReady());
        Slot* lastSingle = nullptr;
        for (Slot* slot : inputs) {
            SCOPED_TRACE(slot->GetName());
            NodePtr input = AcceptedBy(*slot);
            ASSERT_NE(input, nullptr) << "no registered class fits the slot";
            ASSERT_TRUE(slot->Connect(input));
            EXPECT_EQ(node->IsReady(), AllSingleInputsHeld(*node));
            lastSingle = slot->IsMulti() ? lastSingle : slot;
        }
        EXPECT_TRUE(node->IsReady());
        ASSERT_NE(lastSingle, nullptr);
        lastSingle->Disconnect(lastSingle->GetDirectNode());
        EXPECT_FALSE(node->IsReady());
    }
    for (const char* expected : kFollowingTheirSlots) {
        EXPECT_NE(std::find(covered.begin(), covered.end(), expected), covered.end()) << expected;
    }
}

}  // namespace
