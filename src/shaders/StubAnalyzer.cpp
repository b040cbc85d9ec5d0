/*
 * Sorts the lines of a stub text: those that start with a colon are metadata, dispatched on their
 * second token, and the rest form the body. FromText makes an analyzer for a single Run, during
 * which the Analyze methods gather results in its fields; Run then moves them into the metadata.
 * Lists keep the order of the text, while for the name and the return type the last line of the
 * right shape wins.
 */
#include "shaders/StubAnalyzer.h"

#include "core/Logger.h"

std::shared_ptr<const StubMetadata> StubAnalyzer::FromText(std::string_view text) {
    return StubAnalyzer(text).Run();
}

std::shared_ptr<const StubMetadata> StubAnalyzer::Run() {
    for (const StubLine& line : Shaders::SplitLines(text)) {
        lineNumber = line.number;
        // front() needs at least one token, so this relies on SplitLines handing over no line
        // without tokens.
        if (line.tokens.front().kind == StubTokenKind::Colon) {
            AnalyzeMetadataLine(line);
        } else {
            body.append(line.text);
            body += '\n';
        }
    }
    // Checked after the loop because the name line may stand anywhere in the text.
    if (!name) {
        Log(LogLevel::Error, FixedPrefix::kStubAnalyzerFromText7, "Shader stub has no name.");
        // A string_view need not end in a null character, which %s requires, hence the copy.
        const std::string source(text);
        Log(LogLevel::Warning, FixedPrefix::kStubAnalyzerFromText8, "source:\n%s", source.c_str());
        return nullptr;
    }
    auto metadata = std::make_shared<StubMetadata>();
    // From here on the fields are moved out, so a second Run on the same analyzer would start from
    // emptied state.
    metadata->name = std::move(*name);
    metadata->returnType = returnType;
    metadata->body = std::move(body);
    metadata->params = std::move(params);
    metadata->globals = std::move(globals);
    metadata->inputs = std::move(inputs);
    metadata->outputs = std::move(outputs);
    return metadata;
}

void StubAnalyzer::AnalyzeMetadataLine(const StubLine& line) {
    // A lone colon gives one token, and tokens[1] below would be out of range.
    if (line.tokens.size() < 2) {
        Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeMetadataLine37,
            "line %d: Line empty.", lineNumber);
        return;
    }
    const StubToken& keyword = line.tokens[1];
    switch (keyword.kind) {
        case StubTokenKind::Name:
            AnalyzeName(line);
            break;
        case StubTokenKind::Returns:
            AnalyzeReturns(line);
            break;
        case StubTokenKind::Input:
            AnalyzeVariable(line, inputs);
            break;
        case StubTokenKind::Output:
            AnalyzeVariable(line, outputs);
            break;
        case StubTokenKind::Param:
            AnalyzeParam(line);
            break;
        case StubTokenKind::Global:
            AnalyzeGlobal(line);
            break;
        default:
            Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeMetadataLine62,
                "line %d: unknown metadata type '%s'.", lineNumber,
                std::string(keyword.value).c_str());
            break;
    }
}

void StubAnalyzer::AnalyzeName(const StubLine& line) {
    // Exactly colon, keyword and quoted string: an unquoted name or a trailing word is refused,
    // and a name read earlier stays.
    if (line.tokens.size() == 3 && line.tokens[2].kind == StubTokenKind::QuotedString) {
        name = std::string(line.tokens[2].value);
        return;
    }
    Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeName69,
        "line %d: Wrong syntax, use ':name \"<name>\"'", lineNumber);
}

void StubAnalyzer::AnalyzeReturns(const StubLine& line) {
    if (line.tokens.size() == 3) {
        // An unreadable type still overwrites an earlier one, with None.
        returnType = TokenToType(line.tokens[2]);
        return;
    }
    Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeReturns79,
        "line %d: Wrong syntax, use ':returns [void|float|vec2|vec3|vec4]'", lineNumber);
}

void StubAnalyzer::AnalyzeParam(const StubLine& line) {
    // Colon, keyword, type and name make four tokens; further ones are ignored.
    if (line.tokens.size() < 4) {
        Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeParam89,
            "line %d: Wrong syntax, use ':param <type> <name>'", lineNumber);
        return;
    }
    const ValueType type = TokenToType(line.tokens[2]);
    // Added even when the type came back as None, so the parameter keeps its place in the list;
    // StubNode gives such a parameter a null slot.
    params.push_back(StubParam{type, MakeSlotName(line.tokens[3].value)});
}

// Shared by inputs and outputs, with the caller choosing the list; a line with an unreadable type
// is still recorded, as None.
void StubAnalyzer::AnalyzeVariable(const StubLine& line, std::vector<StubVariable>& list) {
    if (line.tokens.size() < 4) {
        Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeVariable102, "line %d: Wrong syntax",
            lineNumber);
        return;
    }
    const ValueType type = TokenToType(line.tokens[2]);
    list.push_back(StubVariable{type, std::string(line.tokens[3].value)});
}

void StubAnalyzer::AnalyzeGlobal(const StubLine& line) {
    if (line.tokens.size() < 4) {
        Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeGlobal115, "line %d: Wrong syntax",
            lineNumber);
        return;
    }
    const StubToken& typeWord = line.tokens[2];
    const StubToken& globalName = line.tokens[3];
    const std::string value(globalName.value);
    // Looked up as written: a quoted name keeps its quotes and never matches.
    const std::optional<GlobalUniform> member = FindGlobalUniform(globalName.text);
    if (!member) {
        Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeGlobal124,
            "line %d: Unrecognized global uniform '%s'.", lineNumber, value.c_str());
        return;
    }
    const ValueType type = TokenToType(typeWord);
    // Unlike parameters and variables, a global with the wrong type is dropped. The lookup comes
    // first because the expected type depends on the member found.
    if (type != GetGlobalUniformType(*member)) {
        Log(LogLevel::Error, FixedPrefix::kStubAnalyzerAnalyzeGlobal132,
            "line %d: wrong type for global uniform '%s'.", lineNumber, value.c_str());
        return;
    }
    // All three sampler words pass the type check as Texture, so these flags are what keeps them
    // apart.
    globals.push_back(StubGlobal{type, value, *member, typeWord.kind == StubTokenKind::Sampler2DMS,
                                 typeWord.kind == StubTokenKind::Sampler2DShadow});
}

// None stands both for void and for an unreadable word; only the latter is logged, and callers
// cannot tell them apart by the result.
ValueType StubAnalyzer::TokenToType(const StubToken& token) {
    switch (token.kind) {
        case StubTokenKind::Float:
            return ValueType::Float;
        case StubTokenKind::Vec2:
            return ValueType::Vec2;
        case StubTokenKind::Vec3:
            return ValueType::Vec3;
        case StubTokenKind::Vec4:
            return ValueType::Vec4;
        case StubTokenKind::Mat4:
            return ValueType::Matrix;
        case StubTokenKind::Sampler2D:
        case StubTokenKind::Sampler2DMS:
        case StubTokenKind::Sampler2DShadow:
            return ValueType::Texture;
        case StubTokenKind::Void:
            return ValueType::None;
        default:
            Log(LogLevel::Error, FixedPrefix::kStubAnalyzerTokenToType158,
                "line %d: Wrong type '%s'", lineNumber, std::string(token.value).c_str());
            return ValueType::None;
    }
}
