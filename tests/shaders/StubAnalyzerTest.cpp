/*
 * Runs stub texts through StubAnalyzer::FromText() and checks two results of each: the metadata
 * that comes back, or null, and the log lines written on the way. The edge cases live in one
 * table, Cases(), whose rows pair a text with its expected lines and a check of the metadata;
 * EdgeCases walks it with a new LogCapture per row. Small helpers build the expected lines,
 * including the bracketed function and number in front, so a change to the analyzer's messages has
 * to be repeated in them. Two further tests read a well-formed stub that must log nothing, and
 * malformed texts where only null or not null counts.
 */
#include "shaders/StubAnalyzer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

// Text is compared with == against the whole logged line, so it has to hold the bracketed prefix
// too.
struct ExpectedLine {
    LogLevel level;
    std::string text;
};

ExpectedLine Error(const std::string& text) {
    return ExpectedLine{LogLevel::Error, text};
}

// The %d in these formats is filled in by At() through plain text replacement, not by printf.
const std::string kName =
    "[StubAnalyzer::AnalyzeName():69]: line %d: Wrong syntax, use ':name \"<name>\"'";
const std::string kReturns =
    "[StubAnalyzer::AnalyzeReturns():79]: line %d: Wrong syntax, use "
    "':returns [void|float|vec2|vec3|vec4]'";
const std::string kParam =
    "[StubAnalyzer::AnalyzeParam():89]: line %d: Wrong syntax, use ':param <type> <name>'";

// The message with its line number filled in.
ExpectedLine At(const std::string& format, int line) {
    // Works on a copy so that the shared constant keeps its placeholder for the next row.
    std::string text = format;
    text.replace(text.find("%d"), 2, std::to_string(line));
    return Error(text);
}

// The word is expected without its quotes: the line :"quoted" y is reported as 'quoted'.
ExpectedLine Unknown(int line, const std::string& word) {
    return Error("[StubAnalyzer::AnalyzeMetadataLine():62]: line " + std::to_string(line) +
                 ": unknown metadata type '" + word + "'.");
}

// The same message serves :returns, :param and :global, since all three report a bad type word
// this way. After it, :global adds a second line about the uniform, so such a row needs both.
ExpectedLine WrongType(int line, const std::string& word) {
    return Error("[StubAnalyzer::TokenToType():158]: line " + std::to_string(line) +
                 ": Wrong type '" + word + "'");
}

// This line comes from splitting the text into tokens, so it stands before what the analyzer logs
// about the same line, as in the row that joins Unfinished(1) and At(kName, 1).
ExpectedLine Unfinished(int line) {
    return Error("[Shaders::GetNextQuote():63]: Unfinished quotemark in line " +
                 std::to_string(line) + ".");
}

// The warning repeats the source unchanged, so the argument must be the very text of the row, CR
// LF included.
std::vector<ExpectedLine> NoName(const std::string& text) {
    return {Error("[StubAnalyzer::FromText():7]: Shader stub has no name."),
            ExpectedLine{LogLevel::Warning, "[StubAnalyzer::FromText():8]: source:\n" + text}};
}

// Takes the first list by value and appends to that copy. The order of the arguments matters
// because EdgeCases compares line by line at equal indexes.
std::vector<ExpectedLine> Join(std::vector<ExpectedLine> first,
                               const std::vector<ExpectedLine>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

using Check = std::function<void(const StubMetadata&)>;

struct AnalysisCase {
    const char* what;
    std::string text;
    std::vector<ExpectedLine> lines;  // every line logged, in order
    // Null is also the expectation that FromText() returns null. A row that gets metadata but has
    // nothing to check in it needs an empty lambda instead.
    Check check;                      // null when the text has no name
};

const std::vector<AnalysisCase>& Cases() {
    // Both names are refused for different reasons: the first is not quoted, the second has a
    // comment after the closing quote. The string is shared because the row needs it as input and
    // again inside the expected warning.
    static const std::string noNameText = ":name a\r\n:name \"b\" // the name\r\nvoid x;";
    static const std::vector<AnalysisCase> cases = {
        {"CR LF line ends count lines",
         ":name \"a\"\r\nbody\r\n:uniform x\r\n",
         {Unknown(3, "uniform")},
         [](const StubMetadata& m) { EXPECT_EQ(m.body, "body\n"); }},
        {"LF-only line ends leave every line at 1",
         ":name \"a\"\nbody\n:min x\n",
         {Unknown(1, "min")},
         [](const StubMetadata&) {}},
        {"each CR of a run of breaks counts",
         ":name \"a\"\r\n\r\n\n\r:zz q",
         {Unknown(4, "zz")},
         [](const StubMetadata&) {}},
        {"returns with a trailing semicolon keeps void",
         ":name \"a\"\r\n:returns vec4;",
         {At(kReturns, 2)},
         [](const StubMetadata& m) { EXPECT_EQ(m.returnType, ValueType::None); }},
        {"returns accepts mat4 and sampler words",
         ":name \"a\"\n:returns sampler2DMS",
         {},
         [](const StubMetadata& m) { EXPECT_EQ(m.returnType, ValueType::Texture); }},
        {"returns with an unknown word sets none",
         ":name \"a\"\r\n:returns vec4\r\n:returns int",
         {WrongType(3, "int")},
         [](const StubMetadata& m) { EXPECT_EQ(m.returnType, ValueType::None); }},
        {"unquoted or commented name is refused", noNameText,
         Join({At(kName, 1), At(kName, 2)}, NoName(noNameText)), nullptr},
        {"a later name replaces an earlier one",
         ":name \"first\"\n:name \"second\"",
         {},
         [](const StubMetadata& m) { EXPECT_EQ(m.name, "second"); }},
        {"param ignores trailing tokens",
         ":name \"a\"\n:param float x = 1.0 // default\n",
         {},
         [](const StubMetadata& m) {
             // An ASSERT in a row's lambda leaves only that lambda, which is enough to keep the
             // index below from running past an empty list.
             ASSERT_EQ(m.params.size(), 1u);
             EXPECT_EQ(m.params[0].type, ValueType::Float);
             // The name is held through a pointer, hence the dereference. The tokens "=", "1.0"
             // and the comment after it are dropped without a log line.
             EXPECT_EQ(*m.params[0].name, "x");
         }},
        {"param without a name is refused",
         ":name \"a\"\r\n:param float",
         {At(kParam, 2)},
         [](const StubMetadata& m) { EXPECT_TRUE(m.params.empty()); }},
        {"param with an unknown type word is kept as none",
         ":name \"a\"\n:param int count",
         {WrongType(1, "int")},
         [](const StubMetadata& m) {
             // A bad type word costs one error but the parameter is still added, unlike a missing
             // name, which adds none.
             ASSERT_EQ(m.params.size(), 1u);
             EXPECT_EQ(m.params[0].type, ValueType::None);
         }},
        {"a lone colon is an empty line",
         ":name \"a\"\r\n:\r\n  : \t\r\n",
         {Error("[StubAnalyzer::AnalyzeMetadataLine():37]: line 2: Line empty."),
          Error("[StubAnalyzer::AnalyzeMetadataLine():37]: line 3: Line empty.")},
         [](const StubMetadata& m) { EXPECT_EQ(m.body, ""); }},
        {"recognised words that are no keyword of a line",
         ":name \"a\"\n:uniform x\n:\"quoted\" y",
         {Unknown(1, "uniform"), Unknown(1, "quoted")},
         [](const StubMetadata&) {}},
        {"input and output need a type and a name",
         ":name \"a\"\r\n:input vec3\r\n:output",
         {Error("[StubAnalyzer::AnalyzeVariable():102]: line 2: Wrong syntax"),
          Error("[StubAnalyzer::AnalyzeVariable():102]: line 3: Wrong syntax")},
         [](const StubMetadata& m) { EXPECT_TRUE(m.inputs.empty() && m.outputs.empty()); }},
        {"inputs and outputs in line order",
         ":name \"a\"\n:input vec3 aPosition\n:output vec4 GBufferTargetA\n:input vec2 aTexCoord",
         {},
         [](const StubMetadata& m) {
             // The output stands between the two inputs in the text. Each list keeps its own
             // order, so the vec2 from the last line becomes inputs[1].
             ASSERT_EQ(m.inputs.size(), 2u);
             EXPECT_EQ(m.inputs[0].name, "aPosition");
             EXPECT_EQ(m.inputs[1].type, ValueType::Vec2);
             ASSERT_EQ(m.outputs.size(), 1u);
             EXPECT_EQ(m.outputs[0].type, ValueType::Vec4);
         }},
        {"global names and types are checked",
         ":name \"a\"\r\n:global vec4 gSkylightColor\r\n:global float gtime\r\n"
         ":global float \"gTime\"\r\n:global int gTime\r\n:global float\r\n",
         {Error("[StubAnalyzer::AnalyzeGlobal():132]: line 2: wrong type for global uniform "
                "'gSkylightColor'."),
          Error("[StubAnalyzer::AnalyzeGlobal():124]: line 3: Unrecognized global uniform "
                "'gtime'."),
          Error("[StubAnalyzer::AnalyzeGlobal():124]: line 4: Unrecognized global uniform "
                "'gTime'."),
          WrongType(5, "int"),
          Error("[StubAnalyzer::AnalyzeGlobal():132]: line 5: wrong type for global uniform "
                "'gTime'."),
          Error("[StubAnalyzer::AnalyzeGlobal():115]: line 6: Wrong syntax")},
         [](const StubMetadata& m) { EXPECT_TRUE(m.globals.empty()); }},
        {"accepted globals carry member and sampler kind",
         ":name \"a\"\n:global vec3 gSkylightColor\n:global float gGBufferSampleCount\n"
         ":global sampler2DShadow gSkylightTexture\n:global sampler2DMS gGBufferSourceA x\n"
         ":global vec3 gSkylightColor",
         {},
         [](const StubMetadata& m) {
             ASSERT_EQ(m.globals.size(), 5u);  // a repeated global is kept twice
             EXPECT_EQ(m.globals[0].member, GlobalUniform::gSkylightColor);
             EXPECT_EQ(m.globals[1].type, ValueType::Float);
             // The two flags follow the sampler word: sampler2DShadow sets only shadow,
             // sampler2DMS only multisample.
             EXPECT_TRUE(m.globals[2].shadow);
             EXPECT_FALSE(m.globals[2].multisample);
             // The stray "x" after this name in the text is ignored and logs nothing.
             EXPECT_EQ(m.globals[3].member, GlobalUniform::gGBufferSourceA);
             EXPECT_TRUE(m.globals[3].multisample);
             EXPECT_FALSE(m.globals[3].shadow);
             EXPECT_EQ(m.globals[4].name, "gSkylightColor");
         }},
        {"an escaped quote keeps the string going, backslash included",
         ":name \"a\\\"b\"",
         {},
         [](const StubMetadata& m) { EXPECT_EQ(m.name, "a\\\"b"); }},
        {"an unfinished quote at the end of a line",
         ":name \"abc\r\nbody",
         {Unfinished(1)},
         [](const StubMetadata& m) {
             // The line break ends the open string, and what was read up to there still counts as
             // the name. The next line is read as ordinary body.
             EXPECT_EQ(m.name, "abc");
             EXPECT_EQ(m.body, "body\n");
         }},
        {"an unfinished quote at the end of the text",
         "body\r\n:name \"",
         {Unfinished(2)},
         [](const StubMetadata& m) { EXPECT_EQ(m.name, ""); }},
        {"a backslash ending a quote stops it there", "x\n:name \"ab\\",
         Join({Unfinished(1), At(kName, 1)}, NoName("x\n:name \"ab\\")), nullptr},
        {"body keeps indentation and comments, drops blank lines",
         "  \t\r\n:name \"a\"\r\n  int x; // note\r\n \t \r\nfloat y;  \t",
         {},
         [](const StubMetadata& m) { EXPECT_EQ(m.body, "  int x; // note\nfloat y;  \t\n"); }},
        {"a word with a colon stays body; a colon before a keyword is metadata",
         "a:b c\n:name\"n\"",
         {},
         [](const StubMetadata& m) {
             // No blank is needed between the keyword and the quote, since a quote ends the word
             // before it.
             EXPECT_EQ(m.name, "n");
             // The colon in "a:b" does not start a word, so it stays inside it and the line has no
             // metadata colon at its front.
             EXPECT_EQ(m.body, "a:b c\n");
         }},
        {"metadata may follow the body",
         "SHADER {\r\n}\r\n:returns float\r\n:name \"late\"",
         {},
         [](const StubMetadata& m) {
             EXPECT_EQ(m.name, "late");
             EXPECT_EQ(m.returnType, ValueType::Float);
             // Each body line ends in a single LF whatever break the text used, and metadata lines
             // leave no gap behind.
             EXPECT_EQ(m.body, "SHADER {\n}\n");
         }},
    };
    return cases;
}

TEST(StubAnalyzer, EdgeCases) {
    for (const AnalysisCase& row : Cases()) {
        SCOPED_TRACE(row.what);
        // Made anew for each row and before FromText(), so it holds the lines of this text alone.
        LogCapture capture;
        const std::shared_ptr<const StubMetadata> metadata = StubAnalyzer::FromText(row.text);
        // Must be an ASSERT because the loop indexes capture.Lines() by the expected count. A
        // failure ends the whole test, so the rows after it do not run.
        ASSERT_EQ(capture.Lines().size(), row.lines.size()) << capture.Dump();
        for (size_t i = 0; i < row.lines.size(); ++i) {
            EXPECT_EQ(capture.Lines()[i].level, row.lines[i].level) << i;
            EXPECT_EQ(capture.Lines()[i].utf8, row.lines[i].text) << i;
        }
        // Metadata and check must be both present or both absent. This also guards the call below,
        // as calling an empty std::function throws std::bad_function_call.
        ASSERT_EQ(metadata != nullptr, row.check != nullptr);
        if (metadata) {
            row.check(*metadata);
        }
    }
}

// One stub that uses most metadata kinds together, with all of them valid, so that a single logged
// line is already a failure.
TEST(StubAnalyzer, ReadsACompleteStub) {
    LogCapture capture;
    const auto metadata = StubAnalyzer::FromText(
        ":name \"material/solid\"\r\n:returns vec4\r\n:param vec3 color\r\n"
        ":param sampler2D albedo\r\n:param mat4 bones\r\n:input vec2 vTexCoord\r\n"
        ":global float gTime\r\nSHADER {\r\n  return vec4(color, gTime);\r\n}\r\n");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(capture.Lines().size(), 0u) << capture.Dump();
    EXPECT_EQ(metadata->name, "material/solid");
    EXPECT_EQ(metadata->returnType, ValueType::Vec4);
    ASSERT_EQ(metadata->params.size(), 3u);
    EXPECT_EQ(metadata->params[0].type, ValueType::Vec3);
    // sampler2D is stored as Texture and mat4 as Matrix; the other types here keep their own
    // vector size.
    EXPECT_EQ(metadata->params[1].type, ValueType::Texture);
    EXPECT_EQ(*metadata->params[1].name, "albedo");
    EXPECT_EQ(metadata->params[2].type, ValueType::Matrix);
    // Only the lines from SHADER on remain, with CR LF turned into LF and the two blanks of
    // indentation kept.
    EXPECT_EQ(metadata->body, "SHADER {\n  return vec4(color, gTime);\n}\n");
}

// Texts that only a careless tokenizer would stumble over: none may crash or read past its end
// (the sanitizer build watches the reads); each still gives a definite answer.
TEST(StubAnalyzer, SurvivesAwkwardTexts) {
    // Each pair holds a text and whether it yields metadata. Texts with a NUL byte are built with
    // an explicit length, because a plain literal would stop at the NUL: the last one has nine
    // characters up to the closing quote, then the NUL and "x", which makes 11.
    const std::vector<std::pair<std::string, bool>> texts = {
        {"", false},
        {" \t ", false},
        {"\r\n\r\n", false},
        {":", false},
        {"\"", false},
        {"\"\\", false},
        {":name \"", true},  // an unfinished quote ends the text: the name is empty
        {"\\", false},
        {"//", false},
        {"//!", false},
        {":name //", false},
        {std::string(1, '\0'), false},
        {"\xff\xfe:\x80 \"\xc3", false},
        {":name \"\xc3\xa9\"\r\n\x01\x02", true},
        {std::string(":name \"a\"\0x", 11), false},  // a NUL byte is part of a word
    };
    for (const auto& [text, named] : texts) {
        // PrintToString writes unprintable bytes as escapes, so a failing text can be recognised
        // in the output.
        SCOPED_TRACE(testing::PrintToString(text));
        // The captured lines are not compared here; only the presence of metadata is.
        LogCapture capture;
        EXPECT_EQ(StubAnalyzer::FromText(text) != nullptr, named);
    }
}

}  // namespace
