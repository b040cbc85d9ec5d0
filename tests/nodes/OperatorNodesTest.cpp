/*
 * Checks the small operator nodes that turn float inputs into a float or a vector. Inputs are set
 * in two ways, through a slot's own default node or by connecting a literal, and the result is
 * read with GetValue. Besides the arithmetic, the tests follow invalidation: a changed input or
 * connection marks the node and those downstream as not clean, and the next read computes the new
 * value.
 */
#include <gtest/gtest.h>

#include "NodeFactory.h"

#include <cmath>
#include <limits>

#include "ProbeNode.h"
#include "graph/NodeRegistry.h"
#include "nodes/FloatToFloatNode.h"
#include "nodes/FloatsToVec3Node.h"
#include "nodes/FloatsToVec4Node.h"
#include "nodes/MaddNode.h"

namespace {

// With nothing connected, each operator works from its slot defaults. For MAdd these make A · B +
// C come to 1, not 0.
TEST(OperatorNodes, FreshNodesOutputTheirDefaults) {
    EXPECT_EQ(*Create<FloatToFloatNode>("Float To Float")->GetValue(), 0.0f);
    const Vec3 vec3 = *Create<FloatsToVec3Node>("Floats To Vec3")->GetValue();
    EXPECT_TRUE(vec3.x == 0 && vec3.y == 0 && vec3.z == 0);
    const Vec4 vec4 = *Create<FloatsToVec4Node>("Floats To Vec4")->GetValue();
    EXPECT_TRUE(vec4.x == 0 && vec4.y == 0 && vec4.z == 0 && vec4.w == 0);
    EXPECT_EQ(*Create<MaddNode>("MAdd")->GetValue(), 1.0f);  // 1 × 1 + 0
}

// Slots are also reached by position, so their order of construction matters as much as their
// names.
TEST(OperatorNodes, SlotsAreNamedInConstructionOrder) {
    auto madd = Create<MaddNode>("MAdd");
    const std::vector<Slot*> slots = madd->GetDependencySlots().ToVector();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0], madd->FindSlot("A"));
    EXPECT_EQ(slots[1], madd->FindSlot("B"));
    EXPECT_EQ(slots[2], madd->FindSlot("C"));
    auto vec4 = Create<FloatsToVec4Node>("Floats To Vec4");
    ASSERT_EQ(vec4->GetDependencySlots().size(), 4u);
    EXPECT_EQ(vec4->GetDependencySlots()[3], vec4->FindSlot("W"));
    EXPECT_EQ(madd->A().GetMinimum(), 0.0f);
    EXPECT_EQ(madd->A().GetMaximum(), 1.0f);
}

TEST(OperatorNodes, MaddRoundsTheProductBeforeAdding) {
    // a × b = 1 + 2^-11 + 2^-24 exactly; as a float the product rounds to 1 + 2^-11, so the sum
    // is 0. A fused multiply-add keeps the 2^-24.
    const float a = 1.0f + std::ldexp(1.0f, -12);
    // Next to 1, floats are 2^-23 apart, so the extra 2^-24 is an exact tie and rounds to the even
    // neighbour, 1 + 2^-11. This constant is the negative of that, which leaves exactly 0.
    const float c = -(1.0f + std::ldexp(1.0f, -11));
    ASSERT_EQ(std::fma(a, a, c), std::ldexp(1.0f, -24));  // the values tell the two apart

    auto madd = Create<MaddNode>("MAdd");
    madd->A().GetDefault()->SetValue(a);
    madd->B().Connect(MakeFloat(a));
    madd->C().GetDefault()->SetValue(c);
    EXPECT_EQ(*madd->GetValue(), 0.0f);
}

// The declared range of A ends at 1, yet 5 is used as it is: 5 · 3 − 2 = 13. Clamping A would give
// 1.
TEST(OperatorNodes, DeclaredRangeDoesNotLimitValues) {
    auto madd = Create<MaddNode>("MAdd");
    madd->A().GetDefault()->SetValue(5.0f);
    madd->B().GetDefault()->SetValue(3.0f);
    madd->C().GetDefault()->SetValue(-2.0f);
    EXPECT_EQ(*madd->GetValue(), 13.0f);
}

TEST(OperatorNodes, FloatToFloatPassesNaNThrough) {
    auto node = Create<FloatToFloatNode>("Float To Float");
    node->X().Connect(MakeFloat(std::numeric_limits<float>::quiet_NaN()));
    // NaN compares unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(*node->GetValue()));
}

TEST(OperatorNodes, VectorsCopyTheirInputsUnchanged) {
    auto vec3 = Create<FloatsToVec3Node>("Floats To Vec3");
    vec3->X().GetDefault()->SetValue(-3.5f);
    vec3->Y().Connect(MakeFloat(1e30f));
    vec3->Z().GetDefault()->SetValue(0.1f);
    const Vec3 out3 = *vec3->GetValue();
    // Exact comparison is right here because the values are only copied. Even 0.1f, which has no
    // exact binary form, must match its own literal.
    EXPECT_TRUE(out3.x == -3.5f && out3.y == 1e30f && out3.z == 0.1f);

    auto vec4 = Create<FloatsToVec4Node>("Floats To Vec4");
    vec4->W().GetDefault()->SetValue(2.0f);
    // Set after W to show that each value goes to its own component. Y and Z are left at their
    // default of 0.
    vec4->X().GetDefault()->SetValue(7.0f);
    const Vec4 out4 = *vec4->GetValue();
    EXPECT_TRUE(out4.x == 7.0f && out4.y == 0.0f && out4.z == 0.0f && out4.w == 2.0f);
}

TEST(OperatorNodes, NewInputValueIsComputedAtTheNextRead) {
    auto vec3 = Create<FloatsToVec3Node>("Floats To Vec3");
    auto y = MakeFloat(1.0f);
    vec3->Y().Connect(y);
    EXPECT_EQ(vec3->GetValue()->y, 1.0f);
    EXPECT_TRUE(vec3->IsClean());

    // Changes the literal, not the node that reads it. The node only turns not clean here, and the
    // value is worked out by the read that follows.
    y->SetValue(2.0f);
    EXPECT_FALSE(vec3->IsClean());
    EXPECT_EQ(vec3->GetValue()->y, 2.0f);
    EXPECT_TRUE(vec3->IsClean());
}

//   literal -> X [Float To Float] -> reader
TEST(OperatorNodes, NewConnectionInvalidatesAndTellsDependantsBeforeAnyValueChanges) {
    auto node = Create<FloatToFloatNode>("Float To Float");
    auto reader = ProbeNode::Make("reader");
    reader->AddValueSlot<ValueType::Float>("in").Connect(node);
    // The read leaves the node clean, so that the new connection has a state to invalidate.
    EXPECT_EQ(*node->GetValue(), 0.0f);
    reader->received.clear();

    node->X().Connect(MakeFloat(0.0f));  // same value, other node
    // Both the old and the new input give 0, so this can only come from the change of connection,
    // not from a comparison of values.
    EXPECT_FALSE(node->IsClean());
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);
}

TEST(OperatorNodes, InputChangeIsPassedDownAChainOfOperators) {
    //   literal -> A [MAdd] -> X [Float To Float]
    auto literal = MakeFloat(2.0f);
    auto madd = Create<MaddNode>("MAdd");
    auto pass = Create<FloatToFloatNode>("Float To Float");
    madd->A().Connect(literal);
    pass->X().Connect(madd);
    EXPECT_EQ(*pass->GetValue(), 2.0f);
    literal->SetValue(4.0f);
    // The literal is two steps away, so the change must have passed through MAdd. With B = 1 and C
    // = 0, MAdd hands A on unchanged, as 2 and then 4.
    EXPECT_FALSE(pass->IsClean());
    EXPECT_EQ(*pass->GetValue(), 4.0f);
}

}  // namespace
