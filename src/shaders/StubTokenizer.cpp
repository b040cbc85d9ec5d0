/*
 * Cuts a stub text into lines of tokens without copying any of it. LineSplitter walks the text
 * once, skips blanks and line breaks itself and asks GetNextQuote for the token at each remaining
 * position, then moves on by the length of that token's text. GetNextQuote holds no state and
 * decides by the first characters, with the keyword table naming whole words.
 */
#include "shaders/StubTokenizer.h"

#include <utility>

#include "core/Logger.h"

namespace Shaders {

namespace {

struct Keyword {
    std::string_view text;
    StubTokenKind kind;
};

// Matched against a whole word and with case, so the order of entries does not matter: "sampler2D"
// cannot catch "sampler2DMS".
constexpr Keyword kKeywords[] = {
    {"//!", StubTokenKind::Marker},
    {";", StubTokenKind::Semicolon},
    {":", StubTokenKind::Colon},
    {"=", StubTokenKind::Equals},
    {"float", StubTokenKind::Float},
    {"vec2", StubTokenKind::Vec2},
    {"vec3", StubTokenKind::Vec3},
    {"vec4", StubTokenKind::Vec4},
    {"mat4", StubTokenKind::Mat4},
    {"sampler2D", StubTokenKind::Sampler2D},
    {"sampler2DMS", StubTokenKind::Sampler2DMS},
    {"sampler2DShadow", StubTokenKind::Sampler2DShadow},
    {"void", StubTokenKind::Void},
    {"name", StubTokenKind::Name},
    {"returns", StubTokenKind::Returns},
    {"section", StubTokenKind::Section},
    {"min", StubTokenKind::Min},
    {"max", StubTokenKind::Max},
    {"def", StubTokenKind::Def},
    {"scale", StubTokenKind::Scale},
    {"linear", StubTokenKind::Linear},
    {"logarithmic", StubTokenKind::Logarithmic},
    {"uniform", StubTokenKind::Uniform},
    {"input", StubTokenKind::Input},
    {"output", StubTokenKind::Output},
    {"param", StubTokenKind::Param},
    {"global", StubTokenKind::Global},
    {"using", StubTokenKind::Using},
    {"auto", StubTokenKind::Auto},
    {"option", StubTokenKind::Option},
    {"ui", StubTokenKind::Ui},
    {"macro", StubTokenKind::Macro},
    {"choice", StubTokenKind::Choice},
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// A colon is not among these, so "a:b" stays one word, while a colon at the start of a token
// stands alone. The slash is here so that a comment may follow a word directly.
bool EndsWord(char c) {
    return c == '/' || c == ';' || c == '=' || IsBlank(c) || IsLineBreak(c) || c == '"';
}

StubToken MakeToken(std::string_view text, size_t start, size_t end, StubTokenKind kind) {
    const std::string_view tokenText = text.substr(start, end - start);
    return StubToken{kind, tokenText, tokenText};
}

// From the opening quote to the closing one, or to where the string breaks off: a line break, a
// backslash with nothing after it on the line, or the end of the text.
StubToken ReadQuotedString(std::string_view text, size_t start, int line) {
    size_t end = start + 1;
    while (end < text.size() && text[end] != '"' && !IsLineBreak(text[end])) {
        // The character after a backslash is stepped over, so an escaped quote does not close the
        // string. The backslash stays in the value: "a\"b" gives the four characters a\"b.
        if (text[end] == '\\') {
            // Stops on the backslash itself, which is left out of this token and becomes a Word of
            // its own.
            if (end + 1 >= text.size() || IsLineBreak(text[end + 1])) {
                break;
            }
            ++end;
        }
        ++end;
    }
    const std::string_view value = text.substr(start + 1, end - start - 1);
    if (end < text.size() && text[end] == '"') {
        return StubToken{StubTokenKind::QuotedString, text.substr(start, end + 1 - start), value};
    }
    Log(LogLevel::Error, FixedPrefix::kShadersGetNextQuote63, "Unfinished quotemark in line %d.",
        line);
    // The text still holds the opening quote, so it is never empty and the splitter moves on.
    return StubToken{StubTokenKind::QuotedString, text.substr(start, end - start), value};
}

size_t EndOfLine(std::string_view text, size_t position) {
    while (position < text.size() && !IsLineBreak(text[position])) {
        ++position;
    }
    return position;
}

class LineSplitter {
public:
    explicit LineSplitter(std::string_view text) : text(text) {}

    std::vector<StubLine> Split() {
        while (true) {
            // Taken before the blanks are skipped, so a line's text keeps its indentation. Within
            // a line the value goes unused.
            const size_t lineStart = position;
            SkipBlanks();
            if (position >= text.size()) {
                break;
            }
            if (IsLineBreak(text[position])) {
                EndLine(position);
                SkipLineBreaks();
            } else {
                if (!inLine) {
                    StartLine(lineStart);
                }
                ReadToken();
            }
        }
        // Closes a last line that has no line break after it; does nothing if the text ended in
        // one.
        EndLine(text.size());
        // `lines` is a member, so without the move it would be copied. The splitter is spent
        // afterwards.
        return std::move(lines);
    }

private:
    void SkipBlanks() {
        while (position < text.size() && IsBlank(text[position])) {
            ++position;
        }
    }

    // Only a carriage return counts a line: LF-only texts report every line as line 1.
    void SkipLineBreaks() {
        for (; position < text.size() && IsLineBreak(text[position]); ++position) {
            number += text[position] == '\r' ? 1 : 0;
        }
    }

    void StartLine(size_t lineStart) {
        inLine = true;
        current = StubLine();
        current.number = number;
        currentStart = lineStart;
    }

    void ReadToken() {
        const StubToken token = GetNextQuote(text, position, number);
        // Advances by the text, not the value, which lacks the quotes: "ab" in quotes takes 4
        // characters, not 2.
        position += token.text.size();
        current.tokens.push_back(token);
    }

    void EndLine(size_t end) {
        if (inLine) {
            current.text = text.substr(currentStart, end - currentStart);
            lines.push_back(std::move(current));
            inLine = false;
        }
    }

    std::string_view text;
    size_t position = 0;
    int number = 1;
    // True from a line's first token to its end; `current` and `currentStart` count only in
    // between. Lines without a token never set it and so are dropped.
    bool inLine = false;
    StubLine current;
    size_t currentStart = 0;
    std::vector<StubLine> lines;
};

}  // namespace

StubTokenKind LookUpKeyword(std::string_view text) {
    for (const Keyword& keyword : kKeywords) {
        if (keyword.text == text) {
            return keyword.kind;
        }
    }
    return StubTokenKind::Word;
}

StubToken GetNextQuote(std::string_view text, size_t position, int line) {
    if (position >= text.size()) {
        return StubToken{};  // outside the contract; an empty token rather than a read past the end
    }
    if (text[position] == '"') {
        return ReadQuotedString(text, position, line);
    }
    // Has to come before the word scan, which does not stop at a colon and would take it as the
    // start of a word.
    if (text[position] == ':') {
        return MakeToken(text, position, position + 1, StubTokenKind::Colon);
    }
    // Tested before the comment, which also starts with "//" and would swallow the rest of the
    // line.
    if (text.substr(position, 3) == "//!") {
        return MakeToken(text, position, position + 3, StubTokenKind::Marker);
    }
    size_t end = position;
    while (end < text.size() && !EndsWord(text[end])) {
        ++end;
    }
    // An empty scan means the position holds a separator. For example, "vec3 c;//x" gives Vec3,
    // Word, Semicolon and Comment over four calls.
    if (end > position) {
        return MakeToken(text, position, end, LookUpKeyword(text.substr(position, end - position)));
    }
    if (text.substr(position, 2) == "//") {
        return MakeToken(text, position, EndOfLine(text, position), StubTokenKind::Comment);
    }
    // What remains under the contract is a semicolon, an equals sign or a lone slash; the slash is
    // not in the table and comes out as Word.
    return MakeToken(text, position, position + 1, LookUpKeyword(text.substr(position, 1)));
}

std::vector<StubLine> SplitLines(std::string_view text) {
    return LineSplitter(text).Split();
}

}  // namespace Shaders
