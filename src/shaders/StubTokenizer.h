#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The kinds of tokens in a stub text. The numbers are fixed.
enum class StubTokenKind : int32_t {
    Word = 0,  // any other word, and a lone "/"
    Comment = 1,
    Marker = 2,  // "//!"
    Semicolon = 3,
    Colon = 4,
    Equals = 5,
    QuotedString = 6,
    Float = 7,
    Vec2 = 8,
    Vec3 = 9,
    Vec4 = 10,
    Mat4 = 11,
    Sampler2D = 12,
    Sampler2DMS = 13,
    Sampler2DShadow = 14,
    Void = 15,
    Name = 16,
    Returns = 17,
    Section = 18,
    Min = 19,
    Max = 20,
    Def = 21,
    Scale = 22,
    Linear = 23,
    Logarithmic = 24,
    Uniform = 25,
    Input = 26,
    Output = 27,
    Param = 28,
    Global = 29,
    Using = 30,
    Auto = 31,
    Option = 32,
    Ui = 33,
    Macro = 34,
    Choice = 35,
};

// Both views point into the analysed text and live as long as it does.
struct StubToken {
    StubTokenKind kind = StubTokenKind::Word;
    std::string_view text;   // never empty
    std::string_view value;  // the text; for a quoted string what lies between its quotes
};

struct StubLine {
    int number = 1;                 // the line number at the line's first token
    std::vector<StubToken> tokens;  // at least one
    std::string_view text;  // from just after the preceding line break to just before the next
};

namespace Shaders {

// The token that starts at `position`, which must hold neither a blank, a tab, CR, LF nor be the
// end of `text`. Logs an unfinished quoted string with `line`. Never reads outside `text`.
StubToken GetNextQuote(std::string_view text, size_t position, int line);

// The lines of `text` that hold a token. Line numbers start at 1 and advance once per CR.
std::vector<StubLine> SplitLines(std::string_view text);

// The kind of a word or one-character token: its keyword kind, or Word.
StubTokenKind LookUpKeyword(std::string_view text);

}  // namespace Shaders
