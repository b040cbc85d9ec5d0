/*
 * Feeds broken and borderline JSON texts to the document loader and checks both what it logs and
 * what it builds. A table of faults drives one parameterised test: the text of a row goes through
 * LoadDocument() while a LogCapture records the log, and the row says which Error line must appear
 * and whether a document comes out. The separate tests cover what a row cannot express, such as
 * the order of log lines, values computed through partly loaded entries, nodes released after a
 * failed parse, and zero bytes. Tests that look at single nodes keep a JSONDeserializer and ask it
 * for them by id.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "document/JSONDeserializer.h"
#include "graph/GlobalTimeNode.h"
#include "graph/NodeRegistry.h"
#include "nodes/MaddNode.h"

namespace {

// A document whose last entry is a good "Document" node, so each case shows that loading went
// on past the fault.
std::string Doc(const std::string& entries) {
    // The comma before the closing entry is fixed, so `entries` must hold at least one value or
    // the text itself would not parse. With a single value the fault is entry 0 and the good node
    // entry 1, which is why the expected messages say "Entry 0". Id 1000 also serves as a target
    // that exists: in "connect": [1000, 99] just index 1 is reported.
    return R"({"nodes": [)" + entries + R"(, {"node": "Document", "id": 1000}]})";
}

// Builds a text that is well formed at any depth, so that depth is the one thing that can be wrong
// with it. `levels` must be at least 3, because a negative count would turn into a huge string
// length.
std::string Nested(int levels) {
    // The root object and its "nodes" array are two levels; each entry is one more, and each
    // array inside an entry's "extra" member one more again.
    const int inner = levels - 3;
    // The part before the brackets is 50 bytes long. Nested(65) adds 62 opening brackets, and the
    // last of them opens level 65, so the reader stands at byte 50 + 62 = 112 when it gives up.
    // The table expects that very offset, so changing this prefix, even by a blank, means changing
    // the expected message too.
    return R"({"nodes": [{"node": "Document", "id": 1, "extra": )" + std::string(inner, '[') +
           std::string(inner, ']') + "}]}";
}

// One row of the table. The rows are brace-initialised by position, so the fields must keep this
// order.
struct BadDocument {
    // Labels the row in failure output and becomes part of the test's name, so it must stay unique
    // even after each character other than a letter or digit has turned into an underscore.
    const char* what;
    // The whole text handed to the loader. Rows about a single entry wrap it with Doc(), while
    // rows about the text as a whole spell it out.
    std::string text;
    // Compared as a substring, so a row may leave out what it does not want to pin down: "Cannot
    // parse the document: " accepts whatever reason the parser gives. Two rows go the other way
    // and include the prefix with ConnectSlots() and its number, so a change to that prefix makes
    // them fail.
    std::string error;  // the one Error line must contain this
    // False where the fault concerns the text as a whole, since then nothing is kept. True where
    // it lies within one entry, since the "Document" entry that Doc() appends must still load.
    bool documentLoads;
};

// Every fault gives exactly one Error line naming what and where, and loading goes on.
const BadDocument kBadDocuments[] = {
    // The text as a whole.
    {"unparsable", R"({"nodes": [})", "Cannot parse the document: Invalid value. (at byte 11).",
     false},
    {"empty text", "", "Cannot parse the document: The document is empty. (at byte 0).", false},
    {"trailing comma", R"({"nodes": [],})", "Cannot parse the document: ", false},
    {"comment", "{\"nodes\": []} // done", "Cannot parse the document: ", false},
    {"NaN literal", R"({"nodes": [{"node": "Float", "id": 1, "value": NaN}]})",
     "Cannot parse the document: ", false},
    {"two roots", R"({"nodes": []} {"nodes": []})",
     "The document root must not be followed by other values. (at byte 14)", false},
    {"number too big for a double", R"({"nodes": [{"node": "Float", "id": 1, "value": 1e400}]})",
     "Cannot parse the document: Number too big to be stored in double.", false},
    {"root not an object", R"([{"node": "Document", "id": 1}])",
     "The document's root is not an object", false},
    {"nodes missing", R"({"node": []})", "The document has no \"nodes\"", false},
    {"nodes not an array", R"({"nodes": {"node": "Document", "id": 1}})",
     "The document's \"nodes\" is not an array", false},
    {"65 levels", Nested(65), "The document nests deeper than 64 levels (at byte 112)", false},
    // Faults of the text found after entries that are faulty themselves: the entries' lines go
    // with the text.
    {"unparsable after a faulty entry",
     R"({"nodes": [{"node": "Flaot", "id": 7}, {"node": "Document", "id": 1}])",
     "Cannot parse the document: ", false},
    {"too deep after a faulty entry",
     R"({"nodes": [{"node": "Flaot", "id": 7}, {"node": "Document", "id": 1, "extra": )" +
         std::string(62, '[') + std::string(62, ']') + "}]}",
     "The document nests deeper than 64 levels", false},
    {"nodes twice, the first not an array",
     R"({"nodes": 5, "nodes": [{"node": "Document", "id": 1}]})",
     "The document's \"nodes\" is not an array", false},
    {"100000 levels", std::string(100000, '['), "The document nests deeper than 64 levels", false},

    // Entries.
    {"entry not an object", Doc("5"), "Entry 0: the entry is not an object; skipped.", true},
    {"id missing", Doc(R"({"node": "Float", "value": 1})"), "Entry 0: \"id\" is missing.", true},
    {"id a string", Doc(R"({"node": "Float", "id": "7", "value": 1})"),
     "Entry 0: \"id\" is not an integer.", true},
    {"id with a fraction", Doc(R"({"node": "Float", "id": 7.5, "value": 1})"),
     "Entry 0: \"id\" is not an integer.", true},
    {"id above 32 bits", Doc(R"({"node": "Float", "id": 2147483648, "value": 1})"),
     "Entry 0: \"id\" is outside the signed 32-bit range.", true},
    {"id below 32 bits", Doc(R"({"node": "Float", "id": -2147483649, "value": 1})"),
     "Entry 0: \"id\" is outside the signed 32-bit range.", true},
    {"node missing", Doc(R"({"id": 7})"), "Entry 0 (id 7): \"node\" is missing.", true},
    {"node not a string", Doc(R"({"node": 3, "id": 7})"),
     "Entry 0 (id 7): \"node\" is not a string.", true},
    {"unknown class", Doc(R"({"node": "Flaot", "id": 7})"),
     "Entry 0 (id 7): unknown node class \"Flaot\"; "
     "skipped.",
     true},
    {"class name in other case", Doc(R"({"node": "Ghost", "id": 7})"),
     "unknown node class \"Ghost\"", true},
    {"name not a string", Doc(R"({"node": "Graph", "id": 7, "name": 12})"),
     "Entry 0 (id 7): \"name\" is not a string.", true},
    // The first of a repeated member counts, whatever its value; an object or array where a
    // number or string belongs is reported as any other wrong type.
    {"id an object", Doc(R"({"node": "Float", "id": {"id": 7}, "value": 1})"),
     "Entry 0: \"id\" is not an integer.", true},
    {"id an array", Doc(R"({"node": "Float", "id": [7], "value": 1})"),
     "Entry 0: \"id\" is not an integer.", true},
    {"id null", Doc(R"({"node": "Float", "id": null, "value": 1})"),
     "Entry 0: \"id\" is not an integer.", true},
    {"id twice, the first a string", Doc(R"({"node": "Float", "id": "7", "id": 7, "value": 1})"),
     "Entry 0: \"id\" is not an integer.", true},
    {"id twice, the first an object", Doc(R"({"id": {}, "node": "Float", "id": 7, "value": 1})"),
     "Entry 0: \"id\" is not an integer.", true},
    {"node an object", Doc(R"({"node": {"node": "Float"}, "id": 7})"),
     "Entry 0 (id 7): \"node\" is not a string.", true},
    {"node twice, the first an array", Doc(R"({"node": ["Float"], "id": 7, "node": "Float"})"),
     "Entry 0 (id 7): \"node\" is not a string.", true},
    {"node twice, the first unknown", Doc(R"({"node": "Flaot", "id": 7, "node": "Float"})"),
     "Entry 0 (id 7): unknown node class \"Flaot\"; skipped.", true},
    {"name an array", Doc(R"({"node": "Graph", "id": 7, "name": ["a"]})"),
     "Entry 0 (id 7): \"name\" is not a string.", true},
    {"name twice, the first a boolean", Doc(R"({"node": "Graph", "id": 7, "name": false,
     "name": "a"})"),
     "Entry 0 (id 7): \"name\" is not a string.", true},
    {"position not an object", Doc(R"({"node": "Graph", "id": 7, "position": [1, 2]})"),
     "Entry 0 (id 7): \"position\" is not an object.", true},
    {"position without y", Doc(R"({"node": "Graph", "id": 7, "position": {"x": 1}})"),
     "Entry 0 (id 7): \"position/y\" is missing.", true},
    {"position with x twice, the first a string",
     Doc(R"({"node": "Graph", "id": 7, "position": {"x": "1", "x": 2, "y": 3}})"),
     "Entry 0 (id 7): \"position/x\" is not a number.", true},
    {"position y an object",
     Doc(R"({"node": "Graph", "id": 7, "position": {"x": 1, "y": {"y": 2}}})"),
     "Entry 0 (id 7): \"position/y\" is not a number.", true},
    {"position out of float range",
     Doc(R"({"node": "Graph", "id": 7, "position": {"x": 1e39, "y": 0}})"),
     "Entry 0 (id 7): \"position/x\" is outside the range of a "
     "32-bit float.",
     true},

    // Values.
    {"value missing", Doc(R"({"node": "Float", "id": 7})"), "Entry 0 (id 7): \"value\" is missing.",
     true},
    {"value a string", Doc(R"({"node": "Float", "id": 7, "value": "1"})"),
     "Entry 0 (id 7): \"value\" is not a number.", true},
    {"value beyond float", Doc(R"({"node": "Float", "id": 7, "value": -3.5e38})"),
     "Entry 0 (id 7): \"value\" is outside the range of a 32-bit float.", true},
    // Half a unit in the last place above the largest float: the conversion rounds to infinity.
    {"value at the rounding limit",
     Doc(R"({"node": "Float", "id": 7, "value": 3.4028235677973366e38})"),
     "Entry 0 (id 7): \"value\" is outside the range of a 32-bit float.", true},
    {"vector component at the rounding limit",
     Doc(R"({"node": "Vec2", "id": 7, "value": {"x": 0, "y": -3.4028235677973366e+38}})"),
     "Entry 0 (id 7): \"value/y\" is outside the range of a 32-bit float.", true},
    {"vector value not an object", Doc(R"({"node": "Vec2", "id": 7, "value": 5})"),
     "Entry 0 (id 7): \"value\" is not an object.", true},
    {"vector value without z",
     Doc(R"({"node": "Vec3", "id": 7, "value": {"x": 1, "y": 2, "w": 3}})"),
     "Entry 0 (id 7): \"value/z\" is missing.", true},
    {"vector component a boolean",
     Doc(R"({"node": "Vec4", "id": 7, "value": {"x": 1, "y": true, "z": 2, "w": 3}})"),
     "Entry 0 (id 7): \"value/y\" is not a number.", true},

    // Slot entries.
    {"slots not an object", Doc(R"({"node": "Graph", "id": 7, "slots": []})"),
     "Entry 0 (id 7): \"slots\" is not an object.", true},
    {"slots twice, the first not an object",
     Doc(R"({"node": "Graph", "id": 7, "slots": 5, "slots": {"nodes": {"connect": [1000]}}})"),
     "Entry 0 (id 7): \"slots\" is not an object.", true},
    {"slots null", Doc(R"({"node": "Graph", "id": 7, "slots": null})"),
     "Entry 0 (id 7): \"slots\" is not an object.", true},
    {"slot entry not an object", Doc(R"({"node": "Properties", "id": 7, "slots": {"BPM": 120}})"),
     "Entry 0 (id 7): \"slots/BPM\" is not an object.", true},
    {"no such slot", Doc(R"({"node": "Graph", "id": 7, "slots": {"Nodes": {}}})"),
     "[JSONDeserializer::ConnectSlots():140]: No such slot: Nodes", true},
    {"ghost flag not a boolean",
     Doc(R"({"node": "Graph", "id": 7, "slots": {"nodes": {"ghost": 1}}})"),
     "Entry 0 (id 7): \"slots/nodes/ghost\" is not a boolean.", true},
    {"array on a single slot",
     Doc(R"({"node": "Properties", "id": 7, "slots": {"BPM": {"connect": [7], "default": 1}}})"),
     "[JSONDeserializer::ConnectSlots():154]: Multi/single slot mismatch: BPM", true},
    {"integer on a multi slot",
     Doc(R"({"node": "Graph", "id": 7, "slots": {"nodes": {"connect": 7}}})"),
     "Multi/single slot mismatch: nodes", true},
    {"connect to an undefined id",
     Doc(R"({"node": "Graph", "id": 7, "slots": {"nodes": {"connect": [1000, 99]}}})"),
     "Entry 0 (id 7): \"slots/nodes/connect/1\" names id "
     "99, which no entry defines; not connected.",
     true},
    {"single connect to an undefined id",
     Doc(R"({"node": "Properties", "id": 7, "slots": {"BPM": {"connect": 99, "default": 1}}})"),
     "Entry 0 (id 7): \"slots/BPM/connect\" names id 99, which no entry defines", true},
    {"connect id not an integer",
     Doc(R"({"node": "Graph", "id": 7, "slots": {"nodes": {"connect": ["7"]}}})"),
     "Entry 0 (id 7): \"slots/nodes/connect/0\" is not an integer.", true},
    {"connect id out of range",
     Doc(R"({"node": "Graph", "id": 7, "slots": {"nodes": {"connect": [4294967296]}}})"),
     "Entry 0 (id 7): \"slots/nodes/connect/0\" is outside the signed 32-bit range.", true},
    {"default missing", Doc(R"({"node": "Properties", "id": 7, "slots": {"BPM": {}}})"),
     "Entry 0 (id 7): \"slots/BPM/default\" is missing.", true},
    {"default a string",
     Doc(R"({"node": "Properties", "id": 7, "slots": {"BPM": {"default": "fast"}}})"),
     "Entry 0 (id 7): \"slots/BPM/default\" is not a number.", true},
    {"default beyond float",
     Doc(R"({"node": "Properties", "id": 7, "slots": {"BPM": {"default": 1e300}}})"),
     "Entry 0 (id 7): \"slots/BPM/default\" is outside the range of a 32-bit float.", true},
    {"default at the rounding limit",
     Doc(R"({"node": "Properties", "id": 7, "slots": {"BPM": {"default": 3.4028235677973366e38}}})"),
     "Entry 0 (id 7): \"slots/BPM/default\" is outside the range of a 32-bit float.", true},

    // Ghosts.
    {"ghost of an undefined id",
     Doc(R"({"node": "ghost", "id": 7, "slots": {"Original": {"connect": 99}}})"),
     "Entry 0 (id 7): \"slots/Original/connect\" names id 99, which no entry defines", true},
    {"ghost original not an integer",
     Doc(R"({"node": "ghost", "id": 7, "slots": {"Original": {"connect": "8"}}})"),
     "Entry 0 (id 7): \"slots/Original/connect\" is not an integer.", true},
    {"ghost original an array",
     Doc(R"({"node": "ghost", "id": 7, "slots": {"Original": {"connect": [8]}}})"),
     "Multi/single slot mismatch: Original", true},

    // Spline points.
    {"spline array not an array", Doc(R"({"node": "Float Spline", "id": 7, "base": {}})"),
     "Entry 0 (id 7): \"base\" is not an array.", true},
    {"spline point not an object", Doc(R"({"node": "Float Spline", "id": 7, "noise": [3]})"),
     "Entry 0 (id 7): \"noise/0\" is not an object.", true},
    {"spline point without linear", Doc(R"({"node": "Float Spline", "id": 7, "base": [
         {"time": 0, "value": 1, "autotangent": true, "breakpoint": false}]})"),
     "Entry 0 (id 7): \"base/0/linear\" is missing.", true},
    {"spline point flag a number", Doc(R"({"node": "Float Spline", "id": 7, "beat_quantizer": [
         {"time": 0, "value": 1, "autotangent": 1, "breakpoint": false, "linear": false}]})"),
     "Entry 0 (id 7): \"beat_quantizer/0/autotangent\" is not a boolean.", true},
    {"spline time beyond float", Doc(R"({"node": "Float Spline", "id": 7, "base": [
         {"time": 1e39, "value": 1, "autotangent": true, "breakpoint": false, "linear": false}]})"),
     "Entry 0 (id 7): \"base/0/time\" is outside the range of a 32-bit float.", true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadDocument. Without it a failure would print the raw bytes of the struct instead of the label.
void PrintTo(const BadDocument& bad, std::ostream* out) {
    *out << bad.what;
}

// Holds no state of its own: whatever a case needs comes from its row, so the cases can run in any
// order or alone.
class BadDocuments : public testing::TestWithParam<BadDocument> {};

// Runs once per row. The two checks on the log belong together: the first allows a single Error
// line, the second demands that a line with the expected words is among them, so a fault that is
// reported twice, or followed by a second complaint, fails just as a missing report does.
TEST_P(BadDocuments, ReportOneErrorAndGoOn) {
    const BadDocument& bad = GetParam();
    // Has to exist before the load starts, because the lines to be counted are written during it.
    LogCapture log;
    std::shared_ptr<Document> document = LoadDocument(bad.text);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, bad.error), 1u) << log.Dump();
    // Both directions matter: a fault in one entry must not cost the document, and a fault of the
    // whole text must not leave half a document.
    EXPECT_EQ(document != nullptr, bad.documentLoads);
}

// The generator passed as the last argument names each case after its row, which lets a single
// fault be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Loader, BadDocuments, testing::ValuesIn(kBadDocuments),
                         [](const testing::TestParamInfo<BadDocument>& info) {
                             // GoogleTest accepts only letters, digits and underscores in such
                             // names. "id above 32 bits" becomes "id_above_32_bits", and the
                             // hyphen or comma of another label is replaced in the same way.
                             std::string name;
                             for (const char* c = info.param.what; *c != 0; ++c) {
                                 // The cast is needed because std::isalnum() is undefined for
                                 // negative values, which a plain char can hold where char is
                                 // signed.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The accepting side of the limit whose refusing side is the "65 levels" row. Nested(64) has 61
// arrays inside "extra", one fewer than that row, so the two together pin the limit to exactly 64.
TEST(Loader, AcceptsExactlyTheLimitOfNesting) {
    LogCapture log;
    EXPECT_NE(LoadDocument(Nested(64)), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// Three arrays named "nodes" compete here: one inside "meta", then two at the root. Just the first
// at the root may be read, so ids 9 and 8 must not turn up in the log.
TEST(Loader, ReadsTheFirstNodesArrayAndReportsEntriesInOrder) {
    // Lines about entries come between the loader's own, as the entries come.
    const std::string text = R"({"meta": {"nodes": [{"node": "Flaot", "id": 9}]},
        "nodes": [{"node": "Flaot", "id": 7}, {"node": "Document", "id": 1}, 3],
        "nodes": [{"node": "Flaot", "id": 8}]})";
    // Captures lines of every level, not just errors, because the test is about how the loader's
    // progress lines and the reports on entries interleave.
    LogCapture log;
    ASSERT_NE(LoadDocument(text), nullptr);
    std::vector<std::string> lines;
    for (const LogCapture::Line& line : log.Lines()) {
        // Cuts off the prefix that ends in "]: " and keeps the message. The search takes the first
        // match, so the same characters later in a message do no harm.
        lines.push_back(line.utf8.substr(line.utf8.find("]: ") + 3));
    }
    // Entry 1 is the good "Document" node and leaves no line, yet it still counts, so the bare 3
    // after it is entry 2. "Loading connections..." follows the last entry because connections
    // wait until the entries have been read.
    const std::vector<std::string> expected = {
        "Loading nodes...",
        "Entry 0 (id 7): unknown node class \"Flaot\"; skipped.",
        "Entry 2: the entry is not an object; skipped.",
        "Loading connections...",
        "Loading done.",
    };
    // Comparing whole vectors checks the order and also that no further line was written.
    EXPECT_EQ(lines, expected) << log.Dump();
}

// The first entry gives "slots" before "id" and "node", so the loader cannot rely on knowing the
// class when it meets them. The second hides a "slots" object inside "extra", which must not count
// as its own.
TEST(Loader, SlotsAreTakenWhereverTheyStandInTheEntryAndOnlyAtItsTop) {
    LogCapture log;
    // Node 1 connects to id 2, which is defined only by the following entry, so this also covers a
    // connection to a later node. There is no "Document" entry, hence the lookup by id.
    JSONDeserializer loader(R"({"nodes": [
        {"slots": {"nodes": {"connect": [2]}}, "id": 1, "node": "Graph"},
        {"node": "Graph", "id": 2, "extra": {"slots": {"nodes": {"connect": [1]}}}}]})");
    const NodePtr& first = loader.FindNode(1);
    const NodePtr& second = loader.FindNode(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->FindSlot("nodes")->GetNodes(), std::vector<NodePtr>{second});
    // Had the nested "slots" been taken, node 2 would list node 1 here.
    EXPECT_TRUE(second->FindSlot("nodes")->GetNodes().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

// The text breaks off without the closing brace of the root, so the fault shows only after both
// entries have been read in full.
TEST(Loader, TextThatDoesNotParseLeavesNoNodeBehind) {
    // Taken before the load and compared afterwards, rather than expecting zero, because
    // frameCallbacks is shared by the whole program and may already hold entries. A "Global Time"
    // node has a callback there while it lives, so the size shows whether one was left behind.
    const size_t clocks = frameCallbacks.Size();
    LogCapture log;
    EXPECT_EQ(LoadDocument(R"({"nodes": [{"node": "Global Time", "id": 1}, {"node": "Document",
                              "id": 2, "slots": {"graphs": {"connect": [1]}}}] )"),
              nullptr);
    EXPECT_EQ(frameCallbacks.Size(), clocks);  // the clock made on the way is gone again
    // One line of any level, not just one error: the usual "Loading nodes..." must not appear for
    // a text that fails to parse.
    EXPECT_EQ(log.Lines().size(), 1u) << log.Dump();
}

// Node 2 has two separate faults in its slots, and node 3 reads its result, so the value of node 3
// shows which parts of node 2 were kept.
TEST(Loader, EntryAfterAFaultyOneIsStillConnected) {
    // The faulty MAdd entry keeps what it could read; the entries around it load whole.
    const std::string text = R"({"nodes": [
        {"node": "Float", "id": 1, "value": 3},
        {"node": "MAdd", "id": 2, "slots": {"A": {"connect": 1, "default": "x"},
                                            "B": {"connect": [1], "default": 2},
                                            "C": {"default": 4}}},
        {"node": "MAdd", "id": 3, "slots": {"A": {"connect": 2, "default": 1}}}]})";
    LogCapture log;
    JSONDeserializer loader(text);
    // The cast yields null both when id 3 is absent and when it has another class, so the one
    // check that follows covers both.
    auto second = std::dynamic_pointer_cast<MaddNode>(loader.FindNode(3));
    ASSERT_NE(second, nullptr);
    // A of node 2 stays connected to the 3 although its default is unusable. B is a single slot
    // given an array, so the whole entry is passed over, its default of 2 included, and B stays 1;
    // taking that 2 would have given 3 × 2 + 4 = 10. Node 3 hands the 7 on unchanged.
    EXPECT_EQ(*second->GetValue(), 7.0f);  // 3 × 1 + 4
    // One error for the default "x" and one for the array given to B.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u) << log.Dump();
}

TEST(Loader, EmbeddedZeroByteEndsTheText) {
    // As with any text handed over as a C string, the parse ends at the first zero byte.
    LogCapture log;
    std::string text = R"({"nodes": [{"node": "Document", "id": 1}]})";
    // The explicit length of 8, one zero byte and seven letters, is needed because a string built
    // from the bare literal would end at the zero and append nothing. Without the stop at the
    // zero, the letters would count as text after the root and fail the parse.
    text += std::string("\0garbage", 8);
    EXPECT_NE(LoadDocument(text), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
}

TEST(Loader, ZeroByteInsideAStringIsKept) {
    LogCapture log;
    JSONDeserializer loader(
        R"({"nodes": [{"node": "Graph", "id": 1, "name": "a\u0000b", "slots": {"no\u0000des": {}}}]})");
    ASSERT_NE(loader.FindNode(1), nullptr);
    // The length 3 keeps the expected string from ending at its own zero, which would make it "a".
    EXPECT_EQ(loader.FindNode(1)->GetName(), std::string("a\0b", 3));
    // The slot name is compared in full, so "no", a zero and "des" match no slot. The expected
    // words stop before the zero, so the check does not depend on how the log shows the rest.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "No such slot: no"), 1u) << log.Dump();
}

// Inputs the loader fuzzer reported, kept as they were found.
TEST(Loader, FuzzerFindings) {
    // Each finding is a file together with the number of errors it must give. The count keeps the
    // loader's reaction fixed, while crashes and leaks are left to the sanitizer builds to notice.
    struct Finding {
        const char* file;
        // The exact number of Error lines, not an upper limit: these inputs hold several faults at
        // once, unlike the rows of the table.
        size_t errors;
    };
    const Finding findings[] = {
        // Clang's pointer-overflow check in RapidJSON's stack on the first parse; the library's
        // code is exempt from that one check (tests/sanitizer/ubsan.ignorelist).
        {"rapidjson-null-stack.lumo", 4},
        // A ghost copied a cycle upstream of its node and later let the copies go: they held
        // each other and were never freed (found by the leak checker).
        {"copied-cycle-leak.lumo", 6},
    };
    for (const Finding& finding : findings) {
        // Opened in binary mode so that the loader gets the bytes as stored, without any
        // translation of line ends.
        std::ifstream file(std::string(LUMO_TEST_DATA) + "/document/fixtures/fuzz/" + finding.file,
                           std::ios::binary);
        // A missing fixture ends the test here instead of passing for an empty text, which would
        // give an error count of its own and a misleading failure.
        ASSERT_TRUE(file.good()) << finding.file;
        std::ostringstream text;
        text << file.rdbuf();
        // Created anew for each file so that the count starts at zero. The loader is declared
        // after it and therefore destroyed first, while the capture is still in place.
        LogCapture log;
        JSONDeserializer loader(text.str());
        EXPECT_EQ(log.Count(LogLevel::Error), finding.errors) << finding.file << "\n" << log.Dump();
    }
}

}  // namespace
