/*
 * Checks how one curve of timed points is evaluated, and how the spline node combines several such
 * curves into one float. The curve tests work on a bare component and cover segment choice, linear
 * and Hermite interpolation, and the tangents taken from neighbours. The node tests create the
 * node through the registry, fill its curves by component type, set slot defaults, and read the
 * result with ValueAt or through the scene time. Flags are set after insertion, because inserting
 * a point already gives it tangents and a linear flag that depend on the points around it.
 */
#include "nodes/FloatSplineNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ProbeNode.h"
#include "graph/NodeRegistry.h"

namespace {

using Type = SplineComponentType;

// Goes through the registry, so a wrong registered name or node type fails here. The cast gives
// null if the class creates some other node.
std::shared_ptr<FloatSplineNode> MakeSpline() {
    const NodeClass* nodeClass = GetRegistry().FindByName("Float Spline");
    EXPECT_NE(nodeClass, nullptr);
    return std::dynamic_pointer_cast<FloatSplineNode>(nodeClass->Create());
}

// Adds points as the loader does: inserted, then given their flags.
void AddPoint(FloatSplineNode& spline, Type component, float time, float value, bool linear = false,
              bool autotangent = true) {
    // The index is the place the point got in time order, so it serves only until another
    // insertion shifts the points. At this moment the point has already taken tangents from its
    // neighbours, and clearing autotangent afterwards keeps them.
    const int32_t index = spline.AddPoint(component, time, value);
    spline.SetAutotangent(component, index, autotangent);
    // Set even when false, since a new point takes over the flag of the point before it.
    spline.SetLinear(component, index, linear);
}

// Without points the value is 0 at all times. With a single point there is no segment, so its
// value holds on both sides, however far away.
TEST(SplineFloatComponent, EmptyAndSinglePointCurves) {
    SplineFloatComponent curve;
    EXPECT_EQ(curve.ValueAt(-5.0f), 0.0f);
    EXPECT_EQ(curve.ValueAt(3.0f), 0.0f);
    curve.AddPoint(2.0f, 7.5f);
    for (float x : {-100.0f, 1.999f, 2.0f, 2.001f, 100.0f}) {
        EXPECT_EQ(curve.ValueAt(x), 7.5f) << x;
    }
}

// Uses exact comparison at the points themselves, so interpolation may not add a rounding error
// there. Halfway through the first segment, at 0.15, the value is (1 + 0.7) / 2 = 0.85.
TEST(SplineFloatComponent, LinearSegmentHitsItsPointsExactly) {
    SplineFloatComponent curve;
    curve.AddPoint(0.0f, 1.0f);
    curve.GetPoint(0).linear = true;
    curve.AddPoint(0.3f, 0.7f);  // inherits linear
    curve.AddPoint(1.0f, 5.0f);
    EXPECT_TRUE(curve.GetPoint(1).linear);
    EXPECT_EQ(curve.ValueAt(0.0f), 1.0f);
    EXPECT_EQ(curve.ValueAt(0.3f), 0.7f);  // takes the segment that starts there
    EXPECT_EQ(curve.ValueAt(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(curve.ValueAt(0.15f), 0.85f);
    EXPECT_EQ(curve.ValueAt(-1.0f), 1.0f);  // before the first point
    EXPECT_EQ(curve.ValueAt(9.0f), 5.0f);   // after the last
}

// Interpolating over this length of 0.00005 would give 3 + 0.4 · 6 = 5.4 at 0.00002. The expected
// 3 shows that such a short segment is not divided by its length.
TEST(SplineFloatComponent, LinearSegmentShorterThanEpsilonGivesItsStart) {
    SplineFloatComponent curve;
    curve.AddPoint(0.0f, 3.0f);
    curve.GetPoint(0).linear = true;
    curve.AddPoint(0.00005f, 9.0f);
    EXPECT_EQ(curve.ValueAt(0.00002f), 3.0f);
}

// Two points at the same time make a jump. The segment up to the jump ends at 5, the one after it
// starts at 7, and the time of the jump itself belongs to the later one.
TEST(SplineFloatComponent, LaterOfTwoEqualTimesBeginsTheSegment) {
    SplineFloatComponent curve;
    curve.AddPoint(0.0f, 0.0f);
    curve.AddPoint(1.0f, 5.0f);
    curve.AddPoint(1.0f, 7.0f);  // after the other point at 1
    curve.AddPoint(2.0f, 7.0f);
    ASSERT_EQ(curve.GetPoint(1).value, 5.0f);
    ASSERT_EQ(curve.GetPoint(2).value, 7.0f);
    // Both points of a pair need the flag here, because otherwise the eased Hermite curve would
    // replace the straight line and 0.5 would not give 2.5.
    for (int i = 0; i < 4; ++i) {
        curve.GetPoint(i).linear = true;
    }
    EXPECT_EQ(curve.ValueAt(1.0f), 7.0f);
    EXPECT_EQ(curve.ValueAt(1.5f), 7.0f);
    EXPECT_FLOAT_EQ(curve.ValueAt(0.5f), 2.5f);  // 0 → 5, ending at the earlier point
    // The read at 0.5 came from the segment that ends at time 1. A search that took the end of
    // that segment as part of it would answer 5 here, so the result must not depend on the read
    // before.
    EXPECT_EQ(curve.ValueAt(1.0f), 7.0f);        // again, from the cached segment
}

// An automatic tangent is the slope between the two neighbours, not through the point itself. At
// the peak that is (0 − 0) / (2 − 0) = 0, and an end point, having one neighbour, gets 0 as well.
TEST(SplineFloatComponent, AutotangentsFollowTheNeighbours) {
    SplineFloatComponent peak;
    peak.AddPoint(0.0f, 0.0f);
    peak.AddPoint(1.0f, 1.0f);
    peak.AddPoint(2.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(peak.GetPoint(i).tangentIn, 0.0f) << i;
        EXPECT_EQ(peak.GetPoint(i).tangentOut, 0.0f) << i;
    }

    SplineFloatComponent slope;
    slope.AddPoint(0.0f, 0.0f);
    slope.AddPoint(3.0f, 4.0f);
    // Lands at index 1 with neighbours (0, 0) and (3, 4), which gives (4 − 0) / (3 − 0) = 4/3 on
    // both sides. The order of insertion matters: the point that was added second must end up at
    // index 2.
    slope.AddPoint(1.0f, 2.0f);  // inserted between: recomputed from both sides
    EXPECT_FLOAT_EQ(slope.GetPoint(1).tangentIn, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(slope.GetPoint(1).tangentOut, 4.0f / 3.0f);
    EXPECT_EQ(slope.GetPoint(0).tangentOut, 0.0f);
    EXPECT_EQ(slope.GetPoint(2).tangentIn, 0.0f);
    // Hermite from (0, 0) with slope 0 to (1, 2) with slope 4/3, halfway:
    // (3·2 − 4/3)·0.25 + 0 + (4/3 − 2·2)·0.125 = 5/6
    EXPECT_FLOAT_EQ(slope.ValueAt(0.5f), 5.0f / 6.0f);
}

// The middle point has neighbours at 0 and 0.00005 with values 1 and 4. Dividing would give a
// tangent of about 60000, so below the epsilon the plain difference 4 − 1 = 3 is expected.
TEST(SplineFloatComponent, NeighboursCloserThanEpsilonGiveTheUndividedDifference) {
    SplineFloatComponent curve;
    curve.AddPoint(0.0f, 1.0f);
    curve.AddPoint(0.0f, 2.0f);
    curve.AddPoint(0.00005f, 4.0f);
    EXPECT_EQ(curve.GetPoint(1).tangentOut, 3.0f);
}

// The points lie on the squares of whole numbers, joined by lines. The reads step forwards, jump
// ahead, go back, stay in one segment, leave the curve at the front, reach its last point and
// finally hit an inner point exactly.
TEST(SplineFloatComponent, SearchWorksForwardsAndBackwardsFromTheCachedSegment) {
    SplineFloatComponent curve;
    for (int i = 0; i <= 10; ++i) {
        curve.AddPoint(static_cast<float>(i), static_cast<float>(i * i));
        // The loop index equals the point's index because the times are added in rising order.
        curve.GetPoint(i).linear = true;
    }
    for (float x : {0.5f, 1.5f, 9.5f, 2.5f, 2.25f, -1.0f, 10.0f, 4.0f}) {
        const float left = std::floor(x);
        float expected = x < 0 ? 0.0f : x >= 10 ? 100.0f : 0.0f;
        if (x >= 0 && x < 10) {
            const float y0 = left * left;
            const float y1 = (left + 1) * (left + 1);
            // Both weights are spelled out, for example at 2.5: 0.5 · 9 + 0.5 · 4 = 6.5. The
            // inputs are multiples of a quarter, so the floats are exact and can be compared with
            // EXPECT_EQ.
            expected = ((x - left) * y1 + (left + 1 - x) * y0) / 1.0f;
        }
        EXPECT_EQ(curve.ValueAt(x), expected) << x;
    }
}

// The order of the slots is part of what is checked: each position must hold the slot found by the
// name at the same position, and that slot's unconnected value must match the default listed
// there.
TEST(FloatSpline, SlotsAndDefaults) {
    auto spline = MakeSpline();
    ASSERT_NE(spline, nullptr);
    const char* names[] = {"Noise enabled",     "Noise velocity",    "Beat spike enabled",
                           "Beat spike length", "Beat spike easing", "Quantizer freq"};
    const float defaults[] = {0.0f, 20.0f, 0.0f, 0.5f, 1.0f, 0.0f};
    const std::vector<Slot*> dependencies = spline->GetDependencySlots().ToVector();
    ASSERT_EQ(dependencies.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(dependencies[i], spline->FindSlot(names[i])) << names[i];
        auto* slot = dynamic_cast<ValueSlot<ValueType::Float>*>(dependencies[i]);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(*slot->Get(), defaults[i]) << names[i];
    }
    // The declared upper limit of the velocity, which lies above its default of 20.
    EXPECT_EQ(spline->NoiseVelocity().GetMaximum(), 30.0f);
    // "Time" is listed after the six, holds the private scene time, and is not named.
    const std::vector<Slot*> listed = spline->GetListedSlots().ToVector();
    ASSERT_EQ(listed.size(), 7u);
    EXPECT_EQ(listed[6], &spline->Time());
    EXPECT_EQ(spline->Time().GetDirectNode(), spline->GetSceneTime());
    EXPECT_EQ(spline->FindSlot("Time"), nullptr);
}

TEST(FloatSpline, FollowsItsSceneTime) {
    auto spline = MakeSpline();
    AddPoint(*spline, Type::Base, 0.0f, 0.0f, true);
    AddPoint(*spline, Type::Base, 4.0f, 8.0f, true);
    auto reader = ProbeNode::Make("reader");
    reader->AddValueSlot<ValueType::Float>("in").Connect(spline);
    // Reading first brings the value up to date, so that the change below has something to
    // invalidate. Messages caused by the setup are then dropped to start the count at 0.
    EXPECT_EQ(*spline->GetValue(), 0.0f);
    reader->received.clear();

    // The line from (0, 0) to (4, 8) has slope 2, so time 1.5 gives 3. The reader must hear of the
    // change before anyone asks for the new value.
    spline->GetSceneTime()->SetValue(1.5f);
    EXPECT_FALSE(spline->IsClean());
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 1u);
    EXPECT_EQ(*spline->GetValue(), 3.0f);

    // A point added later invalidates the value too.
    spline->AddPoint(Type::Base, 1.0f, 100.0f);
    // The count runs on from the 1 above, so 2 means one more message. The new point inherits the
    // linear flag and now starts the segment that contains 1.5, which lifts the value to about
    // 84.7.
    EXPECT_EQ(reader->CountReceived(MessageType::ValueChanged), 2u);
    EXPECT_NE(*spline->GetValue(), 3.0f);
}

// The frequency curve gives the period, here 1, and the intensity curve gives the height, here 2.
// Time 3.25 is 0.25 into its beat, half of the default length 0.5, so half of the height is left.
TEST(FloatSpline, BeatSpikesDecayOverTheirLength) {
    auto spline = MakeSpline();
    spline->BeatSpikeEnabled().GetDefault()->SetValue(1.0f);
    AddPoint(*spline, Type::BeatSpikeFrequency, 0.0f, 1.0f);
    AddPoint(*spline, Type::BeatSpikeIntensity, 0.0f, 2.0f);
    EXPECT_EQ(spline->ValueAt(3.25f), 1.0f);  // (1 − 0.25/0.5)·2
    EXPECT_EQ(spline->ValueAt(3.75f), 0.0f);  // past the spike's length
    EXPECT_EQ(spline->ValueAt(3.0f), 2.0f);   // at the start of a beat

    // The easing is an exponent on the remaining fraction: 0.5² · 2 = 0.5 instead of 1.
    spline->BeatSpikeEasing().GetDefault()->SetValue(2.0f);
    EXPECT_EQ(spline->ValueAt(3.25f), 0.5f);  // (1 − 0.5)²·2

    // A switch value just under one half counts as off. With no base curve nothing else adds to
    // the result, so it falls to 0.
    spline->BeatSpikeEnabled().GetDefault()->SetValue(0.49f);
    EXPECT_EQ(spline->ValueAt(3.25f), 0.0f);
}

// Guards the two divisions of the spike formula: a period of 0 and a length near 0 both mean no
// spike.
TEST(FloatSpline, BeatSpikesNeedAPeriodAndALength) {
    auto spline = MakeSpline();
    spline->BeatSpikeEnabled().GetDefault()->SetValue(1.0f);
    AddPoint(*spline, Type::BeatSpikeIntensity, 0.0f, 2.0f);
    EXPECT_EQ(spline->ValueAt(3.25f), 0.0f);  // no frequency curve: period 0
    AddPoint(*spline, Type::BeatSpikeFrequency, 0.0f, 1.0f);
    spline->BeatSpikeLength().GetDefault()->SetValue(0.00005f);
    // Read at the very start of a beat, where a spike of normal length would have its full height
    // of 2.
    EXPECT_EQ(spline->ValueAt(3.0f), 0.0f);
}

TEST(FloatSpline, QuantizerSamplesItsCurveInSteps) {
    auto spline = MakeSpline();
    AddPoint(*spline, Type::BeatQuantizer, 0.0f, 0.0f, true);
    AddPoint(*spline, Type::BeatQuantizer, 2.0f, 4.0f, true);
    EXPECT_EQ(spline->ValueAt(1.7f), 0.0f);  // off while the step is 0
    spline->QuantizerFreq().GetDefault()->SetValue(0.5f);
    EXPECT_EQ(spline->ValueAt(1.7f), 3.0f);  // f(1.5)
    AddPoint(*spline, Type::Base, 0.0f, 10.0f);
    EXPECT_EQ(spline->ValueAt(1.7f), 13.0f);  // added to the base
}

TEST(FloatSpline, NoiseIsSwitchedAtOneHalf) {
    auto spline = MakeSpline();
    AddPoint(*spline, Type::Noise, 0.0f, 2.0f);
    AddPoint(*spline, Type::Base, 0.0f, 1.0f);
    const float x = 1.3f;
    // At 0.4 the noise curve has a point but adds nothing, which leaves the base value of 1.
    spline->NoiseEnabled().GetDefault()->SetValue(0.4f);
    EXPECT_EQ(spline->ValueAt(x), 1.0f);

    spline->NoiseEnabled().GetDefault()->SetValue(0.5f);
    // The factor 20 is the default noise velocity. The expected value repeats the sum of three
    // waves, scaled by 0.33 and by the noise curve's value 2.
    const float a = x * 20.0f;
    const float noise =
        2.0f * 0.33f * (std::sin(0.67f * a) + std::cos(2.43f * a) + std::cos(3.81f * a + 0.5f));
    // Makes sure that the chosen time tells noise from no noise. If the waves cancelled out here,
    // the next check would also pass with the noise off.
    EXPECT_NE(noise, 0.0f);
    EXPECT_FLOAT_EQ(spline->ValueAt(x), 1.0f + noise);
}

// Checks the returned indices along with the flag. The last insertion, at time 1 again, goes to
// index 2 and pushes the point at time 2 to index 3.
TEST(FloatSpline, NewPointTakesTheLinearFlagOfThePointBefore) {
    auto spline = MakeSpline();
    SplineFloatComponent& base = *spline->GetComponent(Type::Base);
    spline->SetLinear(Type::Base, spline->AddPoint(Type::Base, 1.0f, 0.0f), true);
    EXPECT_EQ(spline->AddPoint(Type::Base, 0.0f, 0.0f), 0);  // before the first point
    // There is no point before it to inherit from, so the linear point that now follows has no
    // effect on it.
    EXPECT_FALSE(base.GetPoint(0).linear);
    EXPECT_EQ(spline->AddPoint(Type::Base, 2.0f, 0.0f), 2);  // after the linear point
    EXPECT_TRUE(base.GetPoint(2).linear);
    EXPECT_EQ(spline->AddPoint(Type::Base, 1.0f, 5.0f), 2);  // equal time: after it
    EXPECT_TRUE(base.GetPoint(2).linear);
    EXPECT_EQ(base.GetPoint(2).value, 5.0f);
}

// Clearing autotangent freezes the tangents the point got on insertion, (4 − 0) / (2 − 0) = 2.
TEST(FloatSpline, PointWithoutAutotangentKeepsItsTangent) {
    auto spline = MakeSpline();
    AddPoint(*spline, Type::Base, 0.0f, 0.0f);
    AddPoint(*spline, Type::Base, 2.0f, 4.0f);
    AddPoint(*spline, Type::Base, 1.0f, 1.0f, false, false);  // tangent 4/2 at insertion
    SplineFloatComponent& base = *spline->GetComponent(Type::Base);
    ASSERT_EQ(base.GetPoint(1).tangentOut, 2.0f);
    // Shifts the frozen point from index 1 to 2. Were its tangent recomputed with this neighbour,
    // it would become (4 − 100) / (2 − 0.5) = −64.
    AddPoint(*spline, Type::Base, 0.5f, 100.0f);  // a new neighbour
    EXPECT_EQ(base.GetPoint(2).tangentIn, 2.0f);
    EXPECT_EQ(base.GetPoint(2).tangentOut, 2.0f);
    // Marking a breakpoint only sets the flag here; the outgoing tangent stays as it was.
    spline->SetBreakpoint(Type::Base, 2, true);
    EXPECT_EQ(base.GetPoint(2).tangentOut, 2.0f);
    EXPECT_TRUE(base.GetPoint(2).breakpoint);
}

// Adding a list in one sort ends exactly as adding each point in turn and then setting its
// flags: the same order at equal times, the tangents an autotangent point takes from its final
// neighbours, and the ones any other point took from its neighbours when it came. For lists in
// any order and in time order (as editors write them), onto an empty curve and onto one that
// holds points already.
TEST(FloatSpline, AddingAListEqualsAddingEachPointInTurn) {
    // The fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<SplinePoint> shuffled(300);
    for (SplinePoint& point : shuffled) {
        // Gives 40 possible times from 0 to 19.5 for 300 points, so ties are certain. Ties are
        // where a sort and repeated insertion could disagree.
        point.time = static_cast<float>(random() % 40) * 0.5f;  // many equal times
        point.value = static_cast<float>(random() % 1000) * 0.01f - 5.0f;
        point.autotangent = random() % 3 != 0;
        point.breakpoint = random() % 5 == 0;
        point.linear = random() % 4 == 0;
    }
    // In time order, as an editor writes them: equal times keep their order.
    std::vector<SplinePoint> ordered = shuffled;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SplinePoint& a, const SplinePoint& b) { return a.time < b.time; });
    // In order and all after the points already there (the last at 8).
    std::vector<SplinePoint> later = ordered;
    for (SplinePoint& point : later) {
        // Starts the list no earlier than 8, so it may tie with the last existing point, and then
        // has to go after it. Multiples of one half stay exact when shifted, which keeps equal
        // times equal.
        point.time += 8.0f;
    }
    const struct {
        const char* what;
        const std::vector<SplinePoint>& list;
    } lists[] = {{"shuffled", shuffled}, {"in time order", ordered}, {"after the others", later}};
    for (const auto& [what, list] : lists) {
        for (const bool prefilled : {false, true}) {
            SCOPED_TRACE(what);
            SCOPED_TRACE(prefilled ? "onto a curve with points" : "onto an empty curve");
            auto inTurn = MakeSpline();
            auto inOneSort = MakeSpline();
            if (prefilled) {
                // The list copies the shared pointers, not the nodes, so both splines under test
                // receive the points.
                for (auto& spline : {inTurn, inOneSort}) {
                    AddPoint(*spline, Type::Base, 3.0f, 1.0f);
                    AddPoint(*spline, Type::Base, 8.0f, -2.0f, true, false);
                    // Ties with the first point at 3 and goes after it. The point at 8 was given
                    // fixed tangents before this, so the existing points already mix both kinds.
                    AddPoint(*spline, Type::Base, 3.0f, 4.0f);
                }
            }
            for (const SplinePoint& point : list) {
                // This is the reference order: insert first, then set the flags. Setting
                // autotangent last for the whole list would give fixed points the tangents of the
                // final neighbours, not of those present when they came.
                const int32_t index = inTurn->AddPoint(Type::Base, point.time, point.value);
                inTurn->SetAutotangent(Type::Base, index, point.autotangent);
                inTurn->SetBreakpoint(Type::Base, index, point.breakpoint);
                inTurn->SetLinear(Type::Base, index, point.linear);
            }
            inOneSort->AddPoints(Type::Base, list);
            SplineFloatComponent& expected = *inTurn->GetComponent(Type::Base);
            SplineFloatComponent& got = *inOneSort->GetComponent(Type::Base);
            ASSERT_EQ(got.GetPointCount(), expected.GetPointCount());
            for (int32_t i = 0; i < got.GetPointCount(); ++i) {
                const SplinePoint& a = expected.GetPoint(i);
                const SplinePoint& b = got.GetPoint(i);
                EXPECT_EQ(b.time, a.time) << i;
                EXPECT_EQ(b.value, a.value) << i;
                // Tangents are compared exactly, so both ways must compute them from the same
                // neighbours with the same arithmetic.
                EXPECT_EQ(b.tangentIn, a.tangentIn) << i;
                EXPECT_EQ(b.tangentOut, a.tangentOut) << i;
                EXPECT_EQ(b.autotangent, a.autotangent) << i;
                EXPECT_EQ(b.breakpoint, a.breakpoint) << i;
                EXPECT_EQ(b.linear, a.linear) << i;
            }
            // Runs from before the earliest possible time, 0, to beyond the latest, 19.5 + 8 =
            // 27.5, so the constant ends are compared too.
            for (float x = -1.0f; x < 29.0f; x += 0.37f) {
                EXPECT_EQ(inOneSort->ValueAt(x), inTurn->ValueAt(x)) << x;
            }
        }
    }
}

// Bad component types and bad point indices are ignored without changing anything. AddPoint
// reports a bad type with −1, and GetComponent with null.
TEST(FloatSpline, OutOfRangeArgumentsDoNothing) {
    auto spline = MakeSpline();
    AddPoint(*spline, Type::Base, 0.0f, 1.0f);
    EXPECT_EQ(spline->AddPoint(static_cast<Type>(5), 0.0f, 1.0f), -1);
    EXPECT_EQ(spline->AddPoint(static_cast<Type>(-1), 0.0f, 1.0f), -1);
    // The base curve has one point, so index 1 is just past its end. The noise curve below has
    // none, so even index 0 is out of range there.
    spline->SetLinear(Type::Base, 1, true);
    spline->SetLinear(Type::Base, -1, true);
    spline->SetAutotangent(Type::Noise, 0, false);
    spline->SetBreakpoint(static_cast<Type>(9), 0, true);
    EXPECT_FALSE(spline->GetComponent(Type::Base)->GetPoint(0).linear);
    EXPECT_EQ(spline->GetComponent(static_cast<Type>(5)), nullptr);
}

TEST(FloatSpline, CloneCopiesEveryCurveAndSharesNone) {
    auto original = MakeSpline();
    AddPoint(*original, Type::Base, 0.0f, 1.0f);
    AddPoint(*original, Type::Noise, 0.0f, 2.0f);
    auto copy = MakeSpline();
    AddPoint(*copy, Type::BeatQuantizer, 0.0f, 5.0f);  // replaced: the original has no such curve
    copy->CloneFrom(original);
    // Added after cloning, so a copy that shared its curves with the original would now count two
    // points.
    AddPoint(*original, Type::Noise, 1.0f, 3.0f);
    AddPoint(*original, Type::Base, 1.0f, 4.0f);
    EXPECT_EQ(copy->GetComponent(Type::Base)->GetPointCount(), 1);
    EXPECT_EQ(copy->GetComponent(Type::Noise)->GetPointCount(), 1);
    EXPECT_EQ(copy->GetComponent(Type::BeatQuantizer)->GetPointCount(), 0);
    // Turns the quantizer on, as a leftover curve would stay hidden while the step is 0. If the
    // old point of value 5 had survived, the sum would be 6. The copied noise curve adds nothing
    // because noise is off by default.
    copy->QuantizerFreq().GetDefault()->SetValue(0.5f);
    EXPECT_EQ(copy->ValueAt(2.0f), 1.0f);  // the base alone
}

TEST(FloatSpline, DestroyedSplineReleasesItsSceneTimeFromEveryListingSlot) {
    auto spline = MakeSpline();
    // A second owner keeps the scene time alive after the spline is gone, so its dependants can
    // still be inspected.
    std::shared_ptr<SceneTimeNode> sceneTime = spline->GetSceneTime();
    auto scene = ProbeNode::Make("scene");
    Slot& times = scene->AddSlot("times", SlotFlags::Multi | SlotFlags::Named | SlotFlags::Listed);
    times.Connect(sceneTime);
    spline.reset();
    // The slot belongs to another node and was never disconnected by hand, so destroying the
    // spline must have removed the entry.
    EXPECT_EQ(times.GetCount(), 0u);
    EXPECT_TRUE(sceneTime->GetDependants().empty());
}

}  // namespace
