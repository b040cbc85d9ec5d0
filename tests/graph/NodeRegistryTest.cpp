/*
 * Looks node classes up by name and by the exact type of a node, and checks that both ways lead to
 * the same descriptor object. Two classes defined here are registered through the macro and one is
 * deliberately left out, to show what a lookup does without a match. Most tests read the shared
 * registry; the one that replaces an entry works on a registry of its own, so the others are not
 * disturbed.
 */
#include "graph/NodeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph/Slot.h"
#include "graph/ValueNode.h"

namespace {

class RegistryTestNode : public Node {
public:
    RegistryTestNode() : input(this, inputName, kInputSlot) {}
    // One name object serves every instance. Calling MakeSlotName per node would give equal text
    // but different objects, and the comparison of name objects below would fail.
    static inline const SlotName inputName = MakeSlotName("Input");
    Slot input;
};

class DerivedFloatNode : public StaticValueNode<ValueType::Float> {};
// Has no LUMO_NODE_CLASS line, and must not get one: FindByType is expected to return null for it.
class UnregisteredFloatNode : public DerivedFloatNode {};

LUMO_NODE_CLASS(RegistryTestNode, "Registry Test");
LUMO_NODE_CLASS(DerivedFloatNode, "Derived Float");

TEST(NodeRegistry, FindsTheValueClassesByExactName) {
    // The order follows ValueType, since the index is cast to it: "Uint" at 4 must create a node
    // whose value type is 4. The list needs at least kValueTypeCount entries.
    const char* names[] = {"Float", "Vec2", "Vec3", "Vec4", "Uint", "Matrix", "String", "Texture"};
    for (int t = 0; t < kValueTypeCount; ++t) {
        const NodeClass* nodeClass = GetRegistry().FindByName(names[t]);
        ASSERT_NE(nodeClass, nullptr) << names[t];
        EXPECT_EQ(nodeClass->name, names[t]);
        NodePtr node = nodeClass->Create();
        EXPECT_EQ(node->GetValueType(), static_cast<ValueType>(t));
        EXPECT_EQ(node->Resolve(), node);  // already owned
        EXPECT_EQ(GetRegistry().FindByType(*node), nodeClass);
    }
    // Case and trailing spaces count in a lookup.
    for (const char* unknown : {"float", "FLOAT", "Float ", "", "Ghost"}) {
        EXPECT_EQ(GetRegistry().FindByName(unknown), nullptr) << unknown;
    }
}

TEST(NodeRegistry, CreatedFloatHoldsZero) {
    NodePtr node = GetRegistry().FindByName("Float")->Create();
    auto* value = dynamic_cast<StaticValueNode<ValueType::Float>*>(node.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value->GetValue(), 0.0f);
    EXPECT_TRUE(node->GetDependants().empty());
}

// Every name once, sorted, including the classes registered by this test program.
TEST(NodeRegistry, ListsEveryRegisteredName) {
    const std::vector<std::string> names = GetRegistry().GetNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Finds equal neighbours only, so it proves the names unique only because they are sorted.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const char* name : {"Float", "Document", "Registry Test", "Derived Float"}) {
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
    for (const std::string& name : names) {
        EXPECT_NE(GetRegistry().FindByName(name), nullptr) << name;
    }
}

// The macro's descriptor is of the type NodeClass_<Name> and registers under both keys.
TEST(NodeRegistry, ADescriptorIsRegisteredByItsDefinition) {
    const NodeClass* byName = GetRegistry().FindByName("Registry Test");
    EXPECT_NE(dynamic_cast<const NodeClass_RegistryTestNode*>(byName), nullptr);
    // Comparing addresses shows that the registry hands out the descriptor itself, not a copy.
    EXPECT_EQ(byName, &nodeClassRegistryTestNode);
    EXPECT_EQ(GetRegistry().FindByType(*nodeClassRegistryTestNode.Create()), byName);
}

TEST(NodeRegistry, FindByTypeMatchesTheExactClassOnly) {
    DerivedFloatNode derived;
    UnregisteredFloatNode unregistered;
    EXPECT_EQ(GetRegistry().FindByType(derived), &nodeClassDerivedFloatNode);
    // A registered base class is no fallback: the lookup gives null rather than the descriptor of
    // DerivedFloatNode.
    EXPECT_EQ(GetRegistry().FindByType(unregistered), nullptr);
    EXPECT_EQ(GetRegistry().FindByType(Node()), nullptr);
}

TEST(NodeRegistry, NodesOfOneClassShareTheirSlotNameObjects) {
    NodePtr first = nodeClassRegistryTestNode.Create();
    NodePtr second = nodeClassRegistryTestNode.Create();
    ASSERT_NE(first, second);
    Slot* firstInput = first->FindSlot("Input");
    Slot* secondInput = second->FindSlot("Input");
    ASSERT_TRUE(firstInput && secondInput);
    EXPECT_NE(firstInput, secondInput);
    EXPECT_EQ(firstInput->GetNameObject(), secondInput->GetNameObject());
}

TEST(NodeRegistry, TheLastRegistrationOfANameWins) {
    NodeRegistry registry;
    registry.Register(&nodeClassRegistryTestNode, typeid(RegistryTestNode));
    class Replacement final : public NodeClass {
    public:
        Replacement() : NodeClass("Registry Test") {}
        // Never called here; the test compares only descriptor addresses.
        NodePtr Create() const override { return nullptr; }
    } replacement;
    // Both keys are already taken by the first descriptor, so each lookup below shows whether its
    // own entry was replaced.
    registry.Register(&replacement, typeid(RegistryTestNode));
    EXPECT_EQ(registry.FindByName("Registry Test"), &replacement);
    EXPECT_EQ(registry.FindByType(RegistryTestNode()), &replacement);
}

TEST(DescribeNode, UsesTheNameThenTheClassName) {
    NodePtr node = nodeClassRegistryTestNode.Create();
    // A new node has no name yet, so the registered class name stands in until SetName gives it
    // one.
    EXPECT_EQ(DescribeNode(*node), "Registry Test");
    node->SetName("mine");
    EXPECT_EQ(DescribeNode(*node), "mine");
}

}  // namespace
