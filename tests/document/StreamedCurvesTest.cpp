/*
 * Checks that spline curves can be taken as points while the JSON is still streaming, without
 * changing what gets loaded. StreamOne drives an EntryStream with a StreamedCurves attached and
 * keeps both the points taken and the element handed over; that element is compared with a plain
 * parse of the same text. Load goes through the whole JSONDeserializer instead and records the
 * curves and log lines. Moving "node" before or after the curves switches between taking and
 * building, so two loads of the same members can be compared.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <tuple>
#include <vector>

#include "LogCapture.h"
#include "document/EntryStream.h"
#include "document/JSONDeserializer.h"
#include "document/StreamedCurves.h"
#include "nodes/FloatSplineNode.h"

namespace {

using rapidjson::Value;

// The order of members matters: a curve is taken only when its points list time, value,
// autotangent, breakpoint and linear in this order, as the cases further down show.
const std::string kPoint0 =
    R"({"time": 0, "value": -2, "autotangent": true, "breakpoint": false, "linear": false})";
const std::string kPoint1 =
    R"({"time": 1.5, "value": 0.1, "autotangent": false, "breakpoint": true, "linear": true})";
// The time does not fit in 32 bits (the unsigned limit is 4294967295), so a whole number of 64
// bits has to come through as a float too.
const std::string kPoint2 =
    R"({"time": 5000000000, "value": 1e10, "autotangent": true, "breakpoint": false, "linear": true})";
const std::string kEditorCurve = "[" + kPoint0 + ", " + kPoint1 + ", " + kPoint2 + "]";

// Equal as the spline reader reads them: numbers as floats, everything else exactly.
bool SameAsRead(const Value& a, const Value& b) {
    // Going through GetDouble lets an integer match a double of the same value. A number beside
    // anything else is unequal.
    if (a.IsNumber() || b.IsNumber()) {
        return a.IsNumber() && b.IsNumber() &&
               static_cast<float>(a.GetDouble()) == static_cast<float>(b.GetDouble());
    }
    // RapidJSON has separate types for true and false, so differing flags already fail here.
    if (a.GetType() != b.GetType()) {
        return false;
    }
    if (a.IsArray()) {
        if (a.Size() != b.Size()) {
            return false;
        }
        for (rapidjson::SizeType i = 0; i < a.Size(); ++i) {
            if (!SameAsRead(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.IsObject()) {
        if (a.MemberCount() != b.MemberCount()) {
            return false;
        }
        // Members are compared by position, so the same members in another order count as
        // different. The equal counts checked above keep y from running past its end.
        for (auto x = a.MemberBegin(), y = b.MemberBegin(); x != a.MemberEnd(); ++x, ++y) {
            if (x->name != y->name || !SameAsRead(x->value, y->value)) {
                return false;
            }
        }
        return true;
    }
    // Only strings, booleans and null get this far.
    return a == b;
}

// What the stream made of a document holding one element.
struct Streamed {
    bool parsed = false;
    bool taken = false;
    // Also 0 when nothing was taken; `taken` tells that apart from a curve taken with no points.
    size_t takenPoints = 0;
    rapidjson::Document element;  // a copy of the element handed over
};

// Wraps the text as the only entry of "nodes" and records what the callback sees. The limit of 64
// levels is far above what the cases nest, so depth plays no part here.
Streamed StreamOne(const std::string& elementText) {
    Streamed out;
    StreamedCurves curves;
    rapidjson::MemoryPoolAllocator<> pool;
    EntryStream stream(
        64, "slots", {}, pool, [] {},
        [&](const Value& element, const EntryStream::Apart&) {
            // Asked while the element is being handed over. Null means the "base" curve was not
            // taken; an empty vector means it was taken and had no points.
            const std::vector<SplinePoint>* taken = curves.Taken(0);
            out.taken = taken != nullptr;
            out.takenPoints = taken != nullptr ? taken->size() : 0;
            // Copied with the result's own allocator, because the pool is a local and is gone when
            // this function returns.
            out.element.CopyFrom(element, out.element.GetAllocator());
        },
        &curves);
    out.parsed = !stream.Parse(R"({"nodes": [)" + elementText + "]}").IsError();
    return out;
}

TEST(StreamedCurves, TakesTheEditorsPointsAndLeavesAnEmptyArray) {
    const Streamed streamed = StreamOne(R"({"node": "Float Spline", "id": 1, "base": )" +
                                        kEditorCurve + R"(, "name": "after"})");
    ASSERT_TRUE(streamed.parsed);
    EXPECT_TRUE(streamed.taken);
    EXPECT_EQ(streamed.takenPoints, 3u);
    ASSERT_TRUE(streamed.element["base"].IsArray());
    EXPECT_EQ(streamed.element["base"].Size(), 0u);
    EXPECT_STREQ(streamed.element["name"].GetString(), "after");  // the members after it stay
}

// Each element, parsed alone, gives the element the stream hands over, as read; `taken` tells
// whether the stream took its "base" instead.
TEST(StreamedCurves, WhatItDoesNotTakeIsBuiltAsRead) {
    // Left without its closing brace, so that each case can finish the point with a member
    // missing, one too many or one of the wrong kind.
    const std::string partial = R"({"time": 2, "value": 3, "autotangent": false)";
    // Many cases break off after one or two good points. Those points were already on their way to
    // being taken, so the element must get them back: in "a member missing" the third point lacks
    // "linear", and all three must still stand in the array.
    const struct {
        const char* name;
        std::string element;
        bool taken;
    } cases[] = {
        {"empty curve", R"({"node": "Float Spline", "base": []})", true},
        {"class named after the curve",
         R"({"base": )" + kEditorCurve + R"(, "node": "Float Spline"})", false},
        {"another class", R"({"node": "Float", "base": )" + kEditorCurve + "}", false},
        {"class not a string", R"({"node": 7, "base": )" + kEditorCurve + "}", false},
        {"second member of the name",
         R"({"node": "Float Spline", "base": 5, "base": )" + kEditorCurve + "}", false},
        {"second member of the name after the class",
         R"({"base": [)" + kPoint1 + R"(], "node": "Float Spline", "base": )" + kEditorCurve + "}",
         false},
        {"curve an object", R"({"node": "Float Spline", "base": {"time": 1}})", false},
        {"members in another order",
         R"({"node": "Float Spline", "base": [)" + kPoint0 + R"(, {"value": 1, "time": 2,
            "autotangent": true, "breakpoint": false, "linear": false}]})",
         false},
        {"a member missing",
         R"({"node": "Float Spline", "base": [)" + kPoint0 + ", " + kPoint1 + ", " + partial +
             R"(, "breakpoint": true}]})",
         false},
        {"a member more",
         R"({"node": "Float Spline", "base": [)" + kPoint0 + ", " + partial +
             R"(, "breakpoint": true, "linear": true, "note": [1, {}]}]})",
         false},
        {"time a string",
         R"({"node": "Float Spline", "base": [)" + kPoint0 + R"(, {"time": "2", "value": 1}]})",
         false},
        {"value beyond a float",
         R"({"node": "Float Spline", "base": [)" + kPoint0 + R"(, {"time": 2, "value": 1e39}]})",
         false},
        {"flag a number",
         R"({"node": "Float Spline", "base": [)" + partial +
             R"(, "breakpoint": 0, "linear": true}]})",
         false},
        {"value an object", R"({"node": "Float Spline", "base": [{"time": {"x": 1}}]})", false},
        {"value an array", R"({"node": "Float Spline", "base": [{"time": 1, "value": [2]}]})",
         false},
        {"point a number", R"({"node": "Float Spline", "base": [)" + kPoint0 + ", 4]}", false},
        {"point null", R"({"node": "Float Spline", "base": [)" + kPoint0 + ", null]}", false},
        {"point a string", R"({"node": "Float Spline", "base": [)" + kPoint0 + R"(, "p"]})", false},
        {"point an array", R"({"node": "Float Spline", "base": [)" + kPoint0 + ", [1]]}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Streamed streamed = StreamOne(c.element);
        ASSERT_TRUE(streamed.parsed);
        EXPECT_EQ(streamed.taken, c.taken);
        rapidjson::Document read;
        read.Parse(c.element.c_str());
        ASSERT_FALSE(read.HasParseError());
        // A taken curve leaves an empty array behind, so the plain parse is brought to the same
        // form before comparing.
        if (c.taken) {
            read["base"].SetArray();
        }
        EXPECT_TRUE(SameAsRead(streamed.element, read));
    }
}

// Five levels are open inside the point: the document, "nodes", the element, "base" and the point
// itself, one more than the limit of 4. Points must count towards the depth even while they are
// being taken rather than built.
TEST(StreamedCurves, NestingDeeperThanTheLimitIsRefusedWhileTaking) {
    StreamedCurves curves;
    rapidjson::MemoryPoolAllocator<> pool;
    EntryStream stream(
        4, "slots", {}, pool, [] {}, [](const Value&, const EntryStream::Apart&) {}, &curves);
    stream.Parse(R"({"nodes": [{"node": "Float Spline", "base": [)" + kPoint0 + "]}]}");
    EXPECT_TRUE(stream.TooDeep());
}

using PointFields = std::tuple<float, float, float, float, bool, bool, bool>;

// Reads all components of node 1 in the order of their enum values. The result is empty when node
// 1 is missing or no spline, so callers check the size first; otherwise two failed loads would
// compare equal.
std::vector<std::vector<PointFields>> CurvesOf(JSONDeserializer& loader) {
    std::vector<std::vector<PointFields>> curves;
    auto spline = std::dynamic_pointer_cast<FloatSplineNode>(loader.FindNode(1));
    if (!spline) {
        return curves;
    }
    for (int32_t c = 0; c < kSplineComponentCount; ++c) {
        SplineFloatComponent& curve = *spline->GetComponent(static_cast<SplineComponentType>(c));
        std::vector<PointFields>& points = curves.emplace_back();
        for (int32_t i = 0; i < curve.GetPointCount(); ++i) {
            const SplinePoint& p = curve.GetPoint(i);
            // Time comes first, which the last test relies on with std::get<0>. The tangents are
            // not in the JSON used here, so comparing them also covers what loading itself fills
            // in.
            points.emplace_back(p.time, p.value, p.tangentIn, p.tangentOut, p.linear, p.autotangent,
                                p.breakpoint);
        }
    }
    return curves;
}

struct Loaded {
    std::vector<std::vector<PointFields>> curves;
    std::vector<std::string> lines;  // every line but the Info lines
};

Loaded Load(const std::string& text) {
    // Must be set up before the loader, since the constructor of the loader does the loading and
    // logs as it goes.
    LogCapture log;
    JSONDeserializer loader(text);
    Loaded loaded{CurvesOf(loader), {}};
    for (const LogCapture::Line& line : log.Lines()) {
        if (line.level != LogLevel::Info) {
            loaded.lines.push_back(line.utf8);
        }
    }
    return loaded;
}

// A spline whose class comes first has its curves taken; one whose class comes last has them
// built and read. Both must load the same points and report the same lines.
TEST(StreamedCurves, LoadsWhatReadingTheBuiltCurvesLoads) {
    const std::string partial = R"({"time": 2, "value": 3, "autotangent": false)";
    // Only the members besides "node" and "id", each without a comma at the ends, so the same text
    // fits before or after the class.
    const std::string cases[] = {
        R"("base": )" + kEditorCurve + R"(, "noise": [)" + kPoint1 + "]",
        R"("base": [])",
        R"("base": [)" + kPoint2 + ", " + kPoint0 + R"(, {"value": 1, "time": 2,
            "autotangent": true, "breakpoint": false, "linear": false}])",
        R"("base": [)" + kPoint0 + ", " + kPoint1 + ", " + partial + R"(, "breakpoint": true}])",
        R"("base": [)" + kPoint0 + ", " + partial +
            R"(, "breakpoint": true, "linear": true, "note": 1}])",
        R"("base": [)" + kPoint0 + R"(, {"time": "2", "value": 1}, )" + kPoint1 + "]",
        R"("base": [)" + kPoint0 + R"(, {"time": 2, "value": -1e39}, )" + kPoint1 + "]",
        R"("base": [)" + partial + R"(, "breakpoint": 0, "linear": true}, )" + kPoint1 + "]",
        R"("base": [)" + kPoint1 + R"(, 4, null, "p", [1], {"time": {"x": 1}}, )" + kPoint0 + "]",
        R"("base": 5, "base": )" + kEditorCurve,
        R"("base": )" + kEditorCurve + R"(, "base": [)" + kPoint1 + "]",
        R"("beat_quantizer": )" + kEditorCurve + R"(, "beat_spike_intensity": [)" + kPoint2 +
            ", 7]",
    };
    for (const std::string& curves : cases) {
        SCOPED_TRACE(curves);
        const Loaded taken =
            Load(R"({"nodes": [{"node": "Float Spline", "id": 1, )" + curves + "}]}");
        const Loaded built =
            Load(R"({"nodes": [{"id": 1, )" + curves + R"(, "node": "Float Spline"}]})");
        // Guards the comparison below against two empty results.
        ASSERT_EQ(taken.curves.size(), static_cast<size_t>(kSplineComponentCount));
        EXPECT_EQ(taken.curves, built.curves);
        // Bad points must be reported in the same words and the same order on both paths.
        EXPECT_EQ(taken.lines, built.lines);
    }
}

// The reader reads the first member of a curve's name: one before the class is the curve, and
// one of the same name after the class is left alone.
TEST(StreamedCurves, ACurveBeforeTheClassIsTheOneRead) {
    const Loaded loaded =
        Load(R"({"nodes": [{"base": [)" + kPoint1 +
             R"(], "id": 1, "node": "Float Spline", "base": )" + kEditorCurve + "}]}");
    ASSERT_EQ(loaded.curves.size(), static_cast<size_t>(kSplineComponentCount));
    // One point at time 1.5 is kPoint1, the curve before the class; kEditorCurve would give three
    // points starting at time 0.
    ASSERT_EQ(loaded.curves[0].size(), 1u);
    EXPECT_EQ(std::get<0>(loaded.curves[0][0]), 1.5f);
    EXPECT_TRUE(loaded.lines.empty());
}

}  // namespace
