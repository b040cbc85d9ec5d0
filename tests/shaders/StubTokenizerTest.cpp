/*
 * Tests the lowest step of reading a stub: Shaders::SplitLines(), which cuts a text into numbered
 * lines of tokens, and Shaders::LookUpKeyword(), which gives a word its kind. Tokens point into
 * the source text instead of owning a copy, so the tests check their positions as well as their
 * contents, and the text has to outlive the lines. Quoted strings also carry a value without the
 * quotes, and an unfinished one logs an error with its line number.
 */
#include "shaders/StubTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

using Kind = StubTokenKind;

// Owns its text, unlike StubToken, so expected tokens can be written as literals.
struct Token {
    Kind kind;
    std::string text;
};

// Joins the tokens of all lines into one list; line numbers and blank lines are lost.
std::vector<Token> TokensOf(const std::string& text) {
    std::vector<Token> tokens;
    for (const StubLine& line : Shaders::SplitLines(text)) {
        for (const StubToken& token : line.tokens) {
            tokens.push_back(Token{token.kind, std::string(token.text)});
        }
    }
    return tokens;
}

// Writes each token as its kind number and its text in brackets. One string comparison then covers
// count, order, kind and text, and a failure prints both lists in full.
std::string Describe(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& token : tokens) {
        text += std::to_string(static_cast<int>(token.kind)) + ":[" + token.text + "] ";
    }
    return text;
}

TEST(StubTokenizer, SplitsTokensByKind) {
    // The rows show where tokens split. A colon inside a word stays in it, as in "a:b", but "::c"
    // gives two colons and a word. "//!" is a token of its own and the text after it is split as
    // usual, while "//" takes the rest of the line.
    const struct {
        std::string text;
        std::vector<Token> tokens;
    } cases[] = {
        {":name \"x\"", {{Kind::Colon, ":"}, {Kind::Name, "name"}, {Kind::QuotedString, "\"x\""}}},
        {"//! marker", {{Kind::Marker, "//!"}, {Kind::Word, "marker"}}},
        {"// all of it; \"x\"", {{Kind::Comment, "// all of it; \"x\""}}},
        {"a/b", {{Kind::Word, "a"}, {Kind::Word, "/"}, {Kind::Word, "b"}}},
        {"x=1;",
         {{Kind::Word, "x"}, {Kind::Equals, "="}, {Kind::Word, "1"}, {Kind::Semicolon, ";"}}},
        {"a:b ::c",
         {{Kind::Word, "a:b"}, {Kind::Colon, ":"}, {Kind::Colon, ":"}, {Kind::Word, "c"}}},
        {"vec3\"s\"Float",
         {{Kind::Vec3, "vec3"}, {Kind::QuotedString, "\"s\""}, {Kind::Word, "Float"}}},
        {"x//!y//z",
         {{Kind::Word, "x"}, {Kind::Marker, "//!"}, {Kind::Word, "y"}, {Kind::Comment, "//z"}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const std::vector<Token> tokens = TokensOf(row.text);
        EXPECT_EQ(Describe(tokens), Describe(row.tokens));
    }
}

TEST(StubTokenizer, KnowsEveryKeywordByItsWholeText) {
    // The order must equal the order of the enumerators from Float to Choice, because the loop
    // derives the expected kind by counting.
    const std::vector<std::string> words = {
        "float",  "vec2",        "vec3",        "vec4",
        "mat4",   "sampler2D",   "sampler2DMS", "sampler2DShadow",
        "void",   "name",        "returns",     "section",
        "min",    "max",         "def",         "scale",
        "linear", "logarithmic", "uniform",     "input",
        "output", "param",       "global",      "using",
        "auto",   "option",      "ui",          "macro",
        "choice"};
    int kind = static_cast<int>(Kind::Float);
    for (const std::string& word : words) {
        EXPECT_EQ(static_cast<int>(Shaders::LookUpKeyword(word)), kind++) << word;
        // One extra letter must make it a plain word, which rules out matching by prefix.
        EXPECT_EQ(Shaders::LookUpKeyword(word + "x"), Kind::Word) << word;
    }
    // After the 29 words the counter has to stand one past Choice. A keyword added to the enum but
    // not to this list shows up here.
    EXPECT_EQ(kind, static_cast<int>(Kind::Choice) + 1);
    EXPECT_EQ(Shaders::LookUpKeyword("Name"), Kind::Word);
    EXPECT_EQ(Shaders::LookUpKeyword("/"), Kind::Word);
}

TEST(StubTokenizer, LinesCarryTheirNumberAndTheirTextWithLeadingBlanks) {
    const std::string text = "  first line\r\n\r\n\t second\n\nthird  ";
    const std::vector<StubLine> lines = Shaders::SplitLines(text);
    // The text has five stretches between breaks, but the two empty ones give no line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[0].text, "  first line");
    // Two CR precede this line, so it is number 3; the skipped blank line still counts.
    EXPECT_EQ(lines[1].number, 3);
    EXPECT_EQ(lines[1].text, "\t second");
    EXPECT_EQ(lines[2].number, 3);  // LF does not count
    EXPECT_EQ(lines[2].text, "third  ");
    // The two blanks after "third" belong to the line's text but make no token.
    EXPECT_EQ(lines[2].tokens.size(), 1u);
}

TEST(StubTokenizer, QuotedStringValuesLieBetweenTheQuotes) {
    LogCapture capture;
    const std::string text = "\"a\\\"b\" \"open\\\r\n\"tail";
    const std::vector<StubLine> lines = Shaders::SplitLines(text);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].tokens.size(), 3u);
    // The escaped quote does not end the string, and its backslash stays in the value.
    EXPECT_EQ(lines[0].tokens[0].value, "a\\\"b");
    EXPECT_EQ(lines[0].tokens[1].text, "\"open");  // stops at a backslash before the line break
    EXPECT_EQ(lines[0].tokens[1].value, "open");
    // The backslash that stopped the string is left over as a token of its own, which makes three
    // on this line.
    EXPECT_EQ(lines[0].tokens[2].text, "\\");
    EXPECT_EQ(lines[1].tokens[0].text, "\"tail");
    EXPECT_EQ(lines[1].tokens[0].value, "tail");
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Unfinished quotemark in line 1."), 1u);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Unfinished quotemark in line 2."), 1u);
}

// Every token of every line lies inside the text, is not empty, and the tokens follow each other.
TEST(StubTokenizer, TokensStayInsideTheText) {
    // The string with NUL bytes is given its length of 5, as a plain literal would end at the
    // first byte.
    const std::vector<std::string> texts = {"\"",
                                            "\"\\",
                                            "\"\\\"",
                                            "//",
                                            "/",
                                            "  \t",
                                            ":",
                                            "a\"b\\\n\"",
                                            "\r",
                                            "\xff\"\xfe\\\xfd",
                                            std::string("\0:\0\"\0", 5),
                                            "x;=//!//"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        LogCapture capture;
        // Holds the end of the previous token, starting at the beginning of the text. It is not
        // reset per line, so overlaps between lines are caught too.
        const char* end = text.data();
        for (const StubLine& line : Shaders::SplitLines(text)) {
            ASSERT_FALSE(line.tokens.empty());
            for (const StubToken& token : line.tokens) {
                ASSERT_FALSE(token.text.empty());
                EXPECT_GE(token.text.data(), end);
                EXPECT_LE(token.text.data() + token.text.size(), text.data() + text.size());
                // Applies to tokens of every kind, so even one that is not a quoted string needs a
                // value that points into its own text; a default string_view with a null pointer
                // would fail.
                EXPECT_GE(token.value.data(), token.text.data());
                EXPECT_LE(token.value.data() + token.value.size(),
                          token.text.data() + token.text.size());
                end = token.text.data() + token.text.size();
            }
        }
    }
}

}  // namespace
